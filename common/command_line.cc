#include "command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

const option common_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
};

// A program's own options are numbered from here.
constexpr int first_own_option = 256;

// The long name of the option that getopt_long returns as `value`.
const char* long_name(const std::vector<option>& options, int value) {
  for (const option& o : options)
    if (o.name != nullptr && o.val == value) return o.name;
  return nullptr;
}

// The text of getopt's complaint: an unknown long option (getopt_long
// gives it as 0), a value given to a long option that takes none
// ("--help=x"), a value missing, or an unknown short option.
std::string complaint(const std::vector<option>& options, char** argv, int option_value) {
  std::string_view word = argv[optind - 1];
  if (option_value == 0) return "unrecognized option '" + std::string(word) + "'";
  if (option_value >= first_own_option)
    return std::string("option '--") + long_name(options, option_value) + "' requires an argument";
  if (word.starts_with("--") && long_name(options, option_value) != nullptr)
    return std::string("option '--") + long_name(options, option_value) + "' doesn't allow an argument";
  return std::string("invalid option -- '") + char(option_value) + "'";
}

}  // namespace

std::string version_line() {
  return std::string(program_name()) + " (mxfilters) " + MXFILTERS_VERSION;
}

std::vector<std::string> parse_command_line(int argc, char** argv, std::string_view usage,
                                            const std::vector<value_option>& own) {
  std::vector<option> options(std::begin(common_options), std::end(common_options));
  for (size_t i = 0; i < own.size(); ++i)
    options.push_back({own[i].name, required_argument, nullptr, first_own_option + static_cast<int>(i)});
  options.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  // ':' first: a missing value is told apart from an unknown option.
  for (int c; (c = getopt_long(argc, argv, ":h", options.data(), nullptr)) != -1;) {
    if (c >= first_own_option && static_cast<size_t>(c - first_own_option) < own.size()) {
      *own[static_cast<size_t>(c - first_own_option)].value = optarg;
      continue;
    }
    if (c == ':') fail_usage(complaint(options, argv, optopt));
    switch (c) {
      case 'h':
        write_standard_output(usage);
        std::exit(0);
      case 'V':
        write_standard_output(version_line() + "\n");
        std::exit(0);
      default:
        fail_usage(complaint(options, argv, optopt));
    }
  }
  return std::vector<std::string>(argv + optind, argv + argc);
}

void refuse_operands(const std::vector<std::string>& operands) {
  if (!operands.empty()) fail_usage("extra operand '" + operands.front() + "'");
}
