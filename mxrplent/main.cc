// mxrplent: turns UTF-8 LaTeX text with region marks, from its file
// operands or standard input, into ISO 8859-1 LaTeX text on standard
// output, replacing characters by the macros of the entity table in the
// library directory.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "byte_io.h"
#include "character_names.h"
#include "command_line.h"
#include "dingbats.h"
#include "file_text.h"
#include "input_files.h"
#include "library_dir.h"
#include "macro_table.h"
#include "messages.h"
#include "text_pass.h"

namespace {

const char usage[] =
    "Usage: mxrplent [OPTION]... [FILE]...\n"
    "Turn UTF-8 LaTeX text with region marks into ISO 8859-1 LaTeX text,\n"
    "replacing characters by the macros of the entity table mxents.txt in the\n"
    "library directory. Reads each FILE in turn as one input, standard input\n"
    "for - or when there is no FILE, and writes standard output.\n";

// The table and the dingbat macros. False when the table file could not
// be opened or read: the run goes on with the replacement macro, but its
// output is not what was asked for.
bool load_table(macro_table& table) {
  std::optional<file_text> text =
      read_file_text(library_path(entity_table_file_name), macro_table::file_limits);
  table = text ? macro_table(std::move(*text)) : macro_table();
  add_dingbat_macros(table);
  return text.has_value();
}

// The exit status after the pass: 1 when the table or an input could not
// be read, the input was not all UTF-8 or the output could not be
// written, each said in one message (the files and the pass say their own).
int final_status(bool table_loaded, const input_files& files, bool input_was_utf8,
                 byte_writer& out) {
  int status = table_loaded && !files.failed() && input_was_utf8 ? 0 : 1;
  if (!out.flush()) {
    report(std::string("write error: ") + std::strerror(out.error()));
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("mxrplent");
  input_files files(parse_command_line(argc, argv, {usage, library_dir_usage()}));
  macro_table table;
  bool table_loaded = load_table(table);

  byte_reader in(files);
  byte_writer out(STDOUT_FILENO);
  character_names names(system_unicode_data);
  bool input_was_utf8 = true;
  {
    // A text full of characters without a macro reports at each line.
    message_batch batch;
    input_was_utf8 = process_tex_file(in, out, table, names);
  }
  // Everything is written: the system takes back the table and the heap
  // at once, where freeing them cost a typical document a hundredth of
  // its run.
  std::exit(final_status(table_loaded, files, input_was_utf8, out));
}
