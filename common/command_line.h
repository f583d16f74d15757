// GNU-style command lines for the filters: --help, --version, options of
// a program's own, "--", and operands.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// "NAME (mxfilters) VERSION", the line that --version prints.
std::string version_line();

// What --help writes: `usage` (the synopsis and what the program does),
// a blank line, the option lines, then `more` (paragraphs such as the
// environment) after a blank line, and last the line that says where to
// report bugs.
struct help_text {
  std::string_view usage;
  std::string_view more = {};
};

// An option of a program's own: -LETTER (none for 0) or --NAME. A flag
// sets `*given`; an option with `value` takes one (--NAME=VALUE or --NAME
// VALUE), stored there, and --help shows it as --NAME=VALUE_NAME.
// `description` follows the option in its --help line.
struct program_option {
  char letter;
  const char* name;
  const char* description;
  bool* given = nullptr;
  std::string* value = nullptr;
  const char* value_name = nullptr;
};

// The whole text that --help writes.
std::string help_message(const help_text& help, std::span<const program_option> own = {});

// Parses the options of argv with getopt_long. --help (or -h) writes
// help_message on standard output and exits 0; --version writes
// version_line() and exits 0; each of `own` takes its flag or value; an
// unknown option, or one without its value, writes one line naming it and
// a line pointing at --help on standard error and exits 2. Returns the
// operands, in order; "--" ends the options.
std::vector<std::string> parse_command_line(int argc, char** argv, const help_text& help,
                                            std::span<const program_option> own = {});

// For a program that takes no operands: when `operands` is not empty,
// reports the first as an extra operand, as parse_command_line reports an
// unknown option, and exits 2.
void refuse_operands(const std::vector<std::string>& operands);

// The exit status of a command line that could not be used.
inline constexpr int usage_status = 2;
