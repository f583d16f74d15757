// mxrplent: turns UTF-8 LaTeX text with region marks on standard input
// into ISO 8859-1 LaTeX text on standard output, replacing characters by
// the macros of the entity table in the library directory.
#include <unistd.h>

#include <cstring>
#include <string>

#include "byte_io.h"
#include "dingbats.h"
#include "entity_table.h"
#include "library_dir.h"
#include "messages.h"
#include "text_pass.h"

namespace {

// False when the table file could not be opened: the run goes on with
// the replacement macro, but its output is not what was asked for.
bool load_table(code_point_map& table) {
  prefixed_ifstream table_file("mxents.txt");
  bool opened = table_file.good();
  read_entities(table_file, table);
  return opened;
}

}  // namespace

int main() {
  set_program_name("mxrplent");
  code_point_map table;
  bool table_loaded = load_table(table);
  add_dingbat_macros(table);

  byte_reader in(STDIN_FILENO);
  byte_writer out(STDOUT_FILENO);
  process_tex_file(in, out, table);
  int status = table_loaded ? 0 : 1;
  if (in.error() != 0) {
    report(std::string("read error: ") + std::strerror(in.error()));
    status = 1;
  }
  if (!out.flush()) {
    report(std::string("write error: ") + std::strerror(out.error()));
    status = 1;
  }
  return status;
}
