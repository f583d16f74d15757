// The files the table is built from, and the join of all they declare
// into one table keyed by code point.
#pragma once

#include <array>

#include "declaration_reader.h"
#include "entity_table.h"

// In this order: a name's code point comes from the first file that
// declares one, and the LaTeX macros come last.
extern const std::array<const char*, 37> entity_files;

// Reads every listed file from the library directory into `names`.
void read_entity_files(name_map& names);

// One record per code point: the name that sorts first, and the first
// non-empty macro in name order. Names without code point are dropped.
code_point_map join_by_code_point(const name_map& names);
