// Writing the table so that an existing one is never lost: into a new
// file beside it, renamed over it only once everything is written.
#pragma once

#include "entity_table.h"

// Writes `table` as "mxents.txt" in the library directory. On failure,
// reports it on standard error, leaves any old table as it was and
// returns false.
bool replace_table_file(const code_point_map& table);
