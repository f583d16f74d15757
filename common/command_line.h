// GNU-style command lines for the filters: --help, --version, "--", and
// operands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// "NAME (mxfilters) VERSION", the line that --version prints.
std::string version_line();

// An option of a program's own. With `value` it takes one (--NAME=VALUE
// or --NAME VALUE), stored there; without, it is a flag that sets *seen.
// `short_name` is optional (0 for none).
struct program_option {
  const char* long_name;
  char short_name = 0;
  bool* seen = nullptr;
  std::string* value = nullptr;
};

// Parses the options of argv with getopt_long. --help (or -h) writes
// `usage` on standard output and exits 0; --version writes version_line()
// and exits 0; `own` are the program's own; an unknown option, or one of
// them without its value, writes one line naming it and a line pointing at
// --help on standard error and exits 2. Returns the operands, in order;
// "--" ends the options.
std::vector<std::string> parse_command_line(int argc, char** argv, std::string_view usage,
                                            std::initializer_list<program_option> own = {});

// For a program that takes no operands: when `operands` is not empty,
// reports the first as an extra operand, as parse_command_line reports an
// unknown option, and exits 2.
void refuse_operands(const std::vector<std::string>& operands);

// The exit status of a command line that could not be used.
inline constexpr int usage_status = 2;
