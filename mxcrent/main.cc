// mxcrent: builds the entity table "mxents.txt" in the library directory
// from the public entity sets and the LaTeX entity file.
#include <string>

#include "command_line.h"
#include "library_dir.h"
#include "messages.h"
#include "table_builder.h"
#include "table_output.h"

namespace {

const char usage[] =
    "Usage: mxcrent [OPTION]...\n"
    "Build the entity table mxents.txt in the library directory from the public\n"
    "character entity sets and mxlatex.ent there, replacing the old table only\n"
    "once the new one is complete. Reads no standard input and writes no\n"
    "standard output.\n";

}  // namespace

int main(int argc, char** argv) {
  set_program_name("mxcrent");
  // Before anything is read or written: a mistyped command line leaves
  // the old table alone.
  bool quiet = false;
  const program_option options[] = {
      {'q', "quiet", "report errors only, not the warnings about conflicting declarations",
       &quiet}};
  refuse_operands(parse_command_line(argc, argv, {usage, library_dir_usage()}, options));
  // A wrong MXLIBDIR is one mistake, told once rather than for each file.
  if (!library_dirs_exist()) return 1;
  name_map names;
  const bool all_read = read_entity_files(names, quiet);
  const bool stored = store_table(join_by_code_point(names, quiet), all_read);
  return all_read && stored ? 0 : 1;
}
