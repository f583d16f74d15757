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

// --help, --version and the program's own, ended as getopt_long wants.
std::vector<option> long_options(std::initializer_list<flag_option> flags) {
  std::vector<option> options = {{"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'}};
  for (const flag_option& flag : flags)
    options.push_back({flag.long_name, no_argument, nullptr, flag.short_name});
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// The long name of the option that getopt_long returns as `value`.
const char* long_name(const std::vector<option>& options, int value) {
  for (const option& o : options)
    if (o.name != nullptr && o.val == value) return o.name;
  return nullptr;
}

// The text of getopt's complaint: an unknown long option (getopt_long
// gives it as 0), a value given to a long option that takes none
// ("--help=x"), or an unknown short option.
std::string complaint(const std::vector<option>& options, char** argv, int option_value) {
  std::string_view word = argv[optind - 1];
  if (option_value == 0) return "unrecognized option '" + std::string(word) + "'";
  if (word.starts_with("--") && long_name(options, option_value) != nullptr)
    return std::string("option '--") + long_name(options, option_value) +
           "' doesn't allow an argument";
  return std::string("invalid option -- '") + char(option_value) + "'";
}

bool set_flag(std::initializer_list<flag_option> flags, int value) {
  for (const flag_option& flag : flags)
    if (flag.short_name == value) return *flag.seen = true;
  return false;
}

}  // namespace

std::string version_line() {
  return std::string(program_name()) + " (mxfilters) " + MXFILTERS_VERSION;
}

std::vector<std::string> parse_command_line(int argc, char** argv, std::string_view usage,
                                            std::initializer_list<flag_option> flags) {
  opterr = 0;
  const std::vector<option> options = long_options(flags);
  std::string short_options = "h";
  for (const flag_option& flag : flags) short_options += flag.short_name;
  for (int c; (c = getopt_long(argc, argv, short_options.c_str(), options.data(), nullptr)) != -1;) {
    switch (c) {
      case 'h':
        write_standard_output(usage);
        std::exit(0);
      case 'V':
        write_standard_output(version_line() + "\n");
        std::exit(0);
      default:
        if (!set_flag(flags, c)) fail_usage(complaint(options, argv, optopt));
    }
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

void refuse_operands(const std::vector<std::string>& operands) {
  if (!operands.empty()) fail_usage("extra operand '" + operands.front() + "'");
}
