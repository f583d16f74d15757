#include "messages.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

const char* current_program_name = "mxfilters";

// One write per message, so that the lines of programs that share a
// standard error never interleave.
void write_whole(const std::string& message) {
  std::string_view rest = message;
  while (!rest.empty()) {
    ssize_t n = write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to say it
    rest.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void set_program_name(const char* name) { current_program_name = name; }

const char* program_name() { return current_program_name; }

void report(std::string_view text) {
  std::string message = current_program_name;
  message += ": ";
  message += text;
  message += '\n';
  write_whole(message);
}

void write_message_line(std::string_view line) {
  std::string message(line);
  message += '\n';
  write_whole(message);
}
