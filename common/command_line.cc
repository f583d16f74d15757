#include "command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "messages.h"
#include "mxfilters_version.h"
#include "write_all.h"

namespace {

// Writes all of `text` on standard output; a failure is reported and
// ends the run, as for any filter whose output is lost.
void write_standard_output(std::string_view text) {
  if (!write_all(STDOUT_FILENO, text)) {
    report(std::string("write error: ") + std::strerror(errno));
    std::exit(1);
  }
}

[[noreturn]] void fail_usage(const std::string& reason) {
  report(reason);
  std::string hint = std::string("Try '") + program_name() + " --help' for more information.";
  write_message_line(hint);
  std::exit(usage_status);
}

// One option of the command line: a program's own, or one of those that
// every program has.
struct option_row {
  char letter;  // none for 0
  std::string spelling;  // in --help: NAME, or NAME=VALUE_NAME
  const char* description;
  int value;  // what getopt_long gives for it
  const program_option* own;  // none for --help and --version
  const char* name() const { return own != nullptr ? own->name : spelling.c_str(); }
};

// What getopt_long gives for --version, which has no letter, and for the
// program's own options without a letter (from the next value on).
constexpr int version_value = 0x100;

// The program's own options, then --help and --version.
std::vector<option_row> option_rows(std::span<const program_option> own) {
  std::vector<option_row> rows;
  int unlettered = version_value;
  for (const program_option& o : own) {
    int value = o.letter != 0 ? static_cast<unsigned char>(o.letter) : ++unlettered;
    std::string spelling = o.name;
    if (o.value != nullptr) spelling += std::string("=") + o.value_name;
    rows.push_back({o.letter, spelling, o.description, value, &o});
  }
  rows.push_back({'h', "help", "display this help and exit", 'h', nullptr});
  rows.push_back({0, "version", "output version information and exit", version_value, nullptr});
  return rows;
}

// The long name of the option that getopt_long returns as `value`.
const char* long_name(const std::vector<option_row>& rows, int value) {
  for (const option_row& row : rows)
    if (row.value == value) return row.name();
  return nullptr;
}

// The text of getopt's complaint: an unknown long option (getopt_long
// gives it as 0), a value missing, a value given to a long option that
// takes none ("--help=x"), or an unknown short option.
std::string complaint(char** argv, int option_value, bool value_missing,
                      const std::vector<option_row>& rows) {
  std::string_view word = argv[optind - 1];
  const char* name = long_name(rows, option_value);
  if (option_value == 0) return "unrecognized option '" + std::string(word) + "'";
  if (value_missing && name != nullptr)
    return std::string("option '--") + name + "' requires an argument";
  if (word.starts_with("--") && name != nullptr)
    return std::string("option '--") + name + "' doesn't allow an argument";
  return std::string("invalid option -- '") + char(option_value) + "'";
}

// The option lines of --help, in the columns of GNU's programs.
std::string option_lines(const std::vector<option_row>& rows) {
  size_t width = 0;
  for (const option_row& row : rows) width = std::max(width, row.spelling.size());
  std::string lines;
  for (const option_row& row : rows) {
    lines += row.letter != 0 ? std::string("  -") + row.letter + ", --" : "      --";
    lines += row.spelling;
    lines.append(width - row.spelling.size() + 2, ' ');
    lines += row.description;
    lines += '\n';
  }
  return lines;
}

}  // namespace

std::string version_line() {
  return std::string(program_name()) + " (mxfilters) " + MXFILTERS_VERSION;
}

std::string help_message(const help_text& help, std::span<const program_option> own) {
  std::string text(help.usage);
  text += '\n';
  text += option_lines(option_rows(own));
  if (!help.more.empty()) {
    text += '\n';
    text += help.more;
  }
  text += "\nReport bugs to: " MXFILTERS_BUG_ADDRESS "\n";
  return text;
}

std::vector<std::string> parse_command_line(int argc, char** argv, const help_text& help,
                                            std::span<const program_option> own) {
  std::vector<option_row> rows = option_rows(own);
  std::vector<option> long_options;
  // ':' first: a missing value is told apart from an unknown option.
  std::string letters = ":";
  for (const option_row& row : rows) {
    bool takes_value = row.own != nullptr && row.own->value != nullptr;
    long_options.push_back({row.name(), takes_value ? required_argument : no_argument, nullptr,
                            row.value});
    if (row.letter != 0) letters += std::string(1, row.letter) + (takes_value ? ":" : "");
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  // From the start, also for a second command line in one process.
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr)) != -1;) {
    if (c == 'h') {
      write_standard_output(help_message(help, own));
      std::exit(0);
    }
    if (c == version_value) {
      write_standard_output(version_line() + "\n");
      std::exit(0);
    }
    if (c == ':') fail_usage(complaint(argv, optopt, true, rows));
    const option_row* row = nullptr;
    for (const option_row& r : rows)
      if (r.value == c && r.own != nullptr) row = &r;
    if (row == nullptr) fail_usage(complaint(argv, optopt, false, rows));
    if (row->own->value != nullptr) *row->own->value = optarg;
    if (row->own->given != nullptr) *row->own->given = true;
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

void refuse_operands(const std::vector<std::string>& operands) {
  if (!operands.empty()) fail_usage("extra operand '" + operands.front() + "'");
}
