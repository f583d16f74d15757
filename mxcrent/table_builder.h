// The files the table is built from, and the join of all they declare
// into one table keyed by code point.
#pragma once

#include "declaration_reader.h"
#include "entity_file_list.h"
#include "entity_table.h"

// Reads every listed file from the library directory into `names`. A file
// that cannot be opened or read is reported on standard error, and the
// result is then false. Quiet drops the warnings about conflicting
// declarations.
bool read_entity_files(name_map& names, bool quiet = false);

// Whether the directories that the files are read from and the table is
// written to are there; each one that is not is reported once, with the
// reason.
bool library_dirs_exist();

// One record per code point: the name that sorts first, and the first
// non-empty macro in name order. Names without code point are dropped.
code_point_map join_by_code_point(const name_map& names, bool quiet = false);
