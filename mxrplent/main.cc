// mxrplent: turns UTF-8 LaTeX text with region marks from its file
// operands or standard input into ISO 8859-1 LaTeX text on standard
// output, replacing characters by the macros of the entity table in the
// library directory.
#include <unistd.h>

#include <cstring>
#include <string>

#include "byte_io.h"
#include "command_line.h"
#include "dingbats.h"
#include "entity_table.h"
#include "input_files.h"
#include "library_dir.h"
#include "messages.h"
#include "text_pass.h"

namespace {

std::string usage() {
  return "Usage: mxrplent [OPTION]... [FILE]...\n"
         "Turn UTF-8 LaTeX text with region marks into ISO 8859-1 LaTeX text,\n"
         "replacing characters by the macros of the entity table mxents.txt in the\n"
         "library directory. Reads each FILE in turn as one input, standard input\n"
         "for - or when there is no FILE, and writes standard output.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n" +
         library_dir_usage();
}

// False when the table file could not be opened: the run goes on with
// the replacement macro, but its output is not what was asked for.
bool load_table(code_point_map& table) {
  prefixed_ifstream table_file("mxents.txt");
  bool opened = table_file.good();
  read_entities(table_file, table);
  return opened;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("mxrplent");
  input_files files(parse_command_line(argc, argv, usage()));
  code_point_map table;
  bool table_loaded = load_table(table);
  add_dingbat_macros(table);

  byte_reader in(files);
  byte_writer out(STDOUT_FILENO);
  process_tex_file(in, out, table);
  // The files have said what could not be read.
  int status = table_loaded && !files.failed() ? 0 : 1;
  if (!out.flush()) {
    report(std::string("write error: ") + std::strerror(out.error()));
    status = 1;
  }
  return status;
}
