// mxcrent: builds the entity table "mxents.txt" in the library directory
// from the public entity sets and the LaTeX entity file.
#include "messages.h"
#include "table_builder.h"
#include "table_output.h"

int main() {
  set_program_name("mxcrent");
  name_map names;
  read_entity_files(names);
  return replace_table_file(join_by_code_point(names)) ? 0 : 1;
}
