#include "messages.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Lines collected by a message_batch, written when the next one does not
// fit and when the batch ends.
struct pending_lines {
  char bytes[PIPE_BUF];
  size_t used = 0;
  int batches = 0;
};

pending_lines pending;
std::string* captured = nullptr;

void write_out(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t count = write(STDERR_FILENO, bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to say so
    }
    bytes += count;
    size -= static_cast<size_t>(count);
  }
}

void write_pending() {
  write_out(pending.bytes, pending.used);
  pending.used = 0;
}

// Puts the line for `text` at `line`, which has room for it.
size_t make_line(std::string_view name, std::string_view text, char* line) {
  std::memcpy(line, name.data(), name.size());
  std::memcpy(line + name.size(), ": ", 2);
  std::memcpy(line + name.size() + 2, text.data(), text.size());
  line[name.size() + 2 + text.size()] = '\n';
  return name.size() + 3 + text.size();
}

}  // namespace

void report(std::string_view text) {
  static const std::string_view name = program_name;
  size_t size = name.size() + 3 + text.size();
  if (captured != nullptr) {
    size_t old_size = captured->size();
    captured->resize(old_size + size);
    make_line(name, text, captured->data() + old_size);
    return;
  }
  if (pending.batches > 0 && size <= sizeof pending.bytes) {
    if (size > sizeof pending.bytes - pending.used) write_pending();
    pending.used += make_line(name, text, pending.bytes + pending.used);
    return;
  }
  write_pending();
  char short_line[512];
  if (size <= sizeof short_line) {
    write_out(short_line, make_line(name, text, short_line));
    return;
  }
  std::string line(size, '\0');
  make_line(name, text, line.data());
  write_out(line.data(), line.size());
}

message_batch::message_batch() { ++pending.batches; }

message_batch::~message_batch() {
  if (--pending.batches == 0) write_pending();
}

message_capture::message_capture() : outer_(captured) { captured = &text_; }

message_capture::~message_capture() { captured = outer_; }
