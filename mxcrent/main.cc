// mxcrent: builds the entity table "mxents.txt" in the library directory
// from the public entity sets and the LaTeX entity file.
#include "messages.h"
#include "table_builder.h"
#include "table_output.h"

int main() {
  set_program_name("mxcrent");
  name_map names;
  const bool all_read = read_entity_files(names);
  const bool stored = store_table(join_by_code_point(names), all_read);
  return all_read && stored ? 0 : 1;
}
