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

// Own options without a short name are numbered from here.
constexpr int first_own_option = 256;

int option_value(const program_option& own, size_t index) {
  return own.short_name != 0 ? own.short_name : first_own_option + static_cast<int>(index);
}

// --help, --version and the program's own, ended as getopt_long wants.
std::vector<option> long_options(std::initializer_list<program_option> own) {
  std::vector<option> options = {{"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'}};
  size_t index = 0;
  for (const program_option& o : own)
    options.push_back({o.long_name, o.value != nullptr ? required_argument : no_argument, nullptr,
                       option_value(o, index++)});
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
// gives it as 0), a value missing, a value given to a long option that
// takes none ("--help=x"), or an unknown short option.
std::string complaint(const std::vector<option>& options, char** argv, int option_value,
                      bool value_missing) {
  std::string_view word = argv[optind - 1];
  if (option_value == 0) return "unrecognized option '" + std::string(word) + "'";
  const char* name = long_name(options, option_value);
  if (value_missing && name != nullptr)
    return std::string("option '--") + name + "' requires an argument";
  if (word.starts_with("--") && name != nullptr)
    return std::string("option '--") + name + "' doesn't allow an argument";
  return std::string("invalid option -- '") + char(option_value) + "'";
}

// Takes what getopt_long returned as one of the program's own options.
bool take_own_option(std::initializer_list<program_option> own, int value) {
  size_t index = 0;
  for (const program_option& o : own) {
    if (option_value(o, index++) != value) continue;
    if (o.value != nullptr) *o.value = optarg;
    if (o.seen != nullptr) *o.seen = true;
    return true;
  }
  return false;
}

}  // namespace

std::string version_line() {
  return std::string(program_name()) + " (mxfilters) " + MXFILTERS_VERSION;
}

std::vector<std::string> parse_command_line(int argc, char** argv, std::string_view usage,
                                            std::initializer_list<program_option> own) {
  opterr = 0;
  const std::vector<option> options = long_options(own);
  // ':' first: a missing value is told apart from an unknown option.
  std::string short_options = ":h";
  for (const program_option& o : own)
    if (o.short_name != 0) short_options += o.value != nullptr ? std::string{o.short_name, ':'}
                                                               : std::string{o.short_name};
  for (int c; (c = getopt_long(argc, argv, short_options.c_str(), options.data(), nullptr)) != -1;) {
    switch (c) {
      case 'h':
        write_standard_output(usage);
        std::exit(0);
      case 'V':
        write_standard_output(version_line() + "\n");
        std::exit(0);
      case ':':
        fail_usage(complaint(options, argv, optopt, true));
      default:
        if (!take_own_option(own, c)) fail_usage(complaint(options, argv, optopt, false));
    }
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

void refuse_operands(const std::vector<std::string>& operands) {
  if (!operands.empty()) fail_usage("extra operand '" + operands.front() + "'");
}
