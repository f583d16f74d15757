/*
 * Reads the listed files in order into one name map, going on after a failed one, and regroups the
 * records by code point.
 */
#include "table_builder.h"

#include "library_dir.h"
#include "messages.h"

bool read_entity_files(name_map& names) {
  bool all_read = true;
  for (const char* file : entity_files) {
    prefixed_ifstream in(file);
    read_entity_file(in, names);
    if (in.bad()) report("File " + library_path(file) + " couldn't be read");
    all_read = all_read && in.is_open() && !in.bad();
  }
  return all_read;
}

code_point_map join_by_code_point(const name_map& names) {
  code_point_map table;
  // The map iterates in name order, which decides whose name and macro come first.
  for (const auto& [name, record] : names) {
    if (record.unicode == 0) continue;
    entity& joined = table[record.unicode];
    joined.set_unicode(record.unicode);
    joined.set_name(name);
    joined.set_latex_macro(record.latex_macro);
  }
  return table;
}
