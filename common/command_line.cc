#include "command_line.h"

#include <getopt.h>
#include <unistd.h>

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

const option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The long name of the option that getopt_long returns as `value`.
const char* long_name(int value) {
  for (const option* o = long_options; o->name != nullptr; ++o)
    if (o->val == value) return o->name;
  return nullptr;
}

// The text of getopt's complaint: an unknown long option (getopt_long
// gives it as 0), a value given to a long option that takes none
// ("--help=x"), or an unknown short option.
std::string complaint(char** argv, int option_value) {
  std::string_view word = argv[optind - 1];
  if (option_value == 0) return "unrecognized option '" + std::string(word) + "'";
  if (word.starts_with("--") && long_name(option_value) != nullptr)
    return std::string("option '--") + long_name(option_value) + "' doesn't allow an argument";
  return std::string("invalid option -- '") + char(option_value) + "'";
}

}  // namespace

std::string version_line() {
  return std::string(program_name()) + " (mxfilters) " + MXFILTERS_VERSION;
}

std::vector<std::string> parse_command_line(int argc, char** argv, std::string_view usage) {
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, "h", long_options, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        write_standard_output(usage);
        std::exit(0);
      case 'V':
        write_standard_output(version_line() + "\n");
        std::exit(0);
      default:
        fail_usage(complaint(argv, optopt));
    }
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

void refuse_operands(const std::vector<std::string>& operands) {
  if (!operands.empty()) fail_usage("extra operand '" + operands.front() + "'");
}
