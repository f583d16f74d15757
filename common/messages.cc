#include "messages.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "write_all.h"

namespace {

// Lines collected by a message_batch, written when the next one does not
// fit and when the batch ends.
struct pending_lines {
  char bytes[PIPE_BUF];
  size_t used = 0;
  int batches = 0;
  // Whether standard error is a terminal, asked at the first line held.
  enum { unknown, terminal, other } destination = unknown;
};

pending_lines pending;
std::string* captured = nullptr;
const char* current_program_name = "mxfilters";

// A message that cannot be written has nowhere left to be said.
void write_out(const char* bytes, size_t size) {
  (void)write_all(STDERR_FILENO, std::string_view(bytes, size));
}

void write_pending() {
  write_out(pending.bytes, pending.used);
  pending.used = 0;
}

// Puts the line for `text` at `line`, which has room for it: "NAME: "
// before it unless `name` is empty.
size_t make_line(std::string_view name, std::string_view text, char* line) {
  size_t size = 0;
  if (!name.empty()) {
    std::memcpy(line, name.data(), name.size());
    std::memcpy(line + name.size(), ": ", 2);
    size = name.size() + 2;
  }
  std::memcpy(line + size, text.data(), text.size());
  line[size + text.size()] = '\n';
  return size + text.size() + 1;
}

size_t line_size(std::string_view name, std::string_view text) {
  return (name.empty() ? 0 : name.size() + 2) + text.size() + 1;
}

void write_line(std::string_view name, std::string_view text) {
  size_t size = line_size(name, text);
  if (captured != nullptr) {
    size_t old_size = captured->size();
    captured->resize(old_size + size);
    make_line(name, text, captured->data() + old_size);
    return;
  }
  if (pending.batches > 0 && pending.destination == pending_lines::unknown)
    pending.destination = isatty(STDERR_FILENO) ? pending_lines::terminal : pending_lines::other;
  if (pending.batches > 0 && pending.destination == pending_lines::other &&
      size <= sizeof pending.bytes) {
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

}  // namespace

void set_program_name(const char* name) { current_program_name = name; }

const char* program_name() { return current_program_name; }

void report(std::string_view text) { write_line(current_program_name, text); }

void write_message_line(std::string_view line) { write_line("", line); }

void flush_messages() { write_pending(); }

message_batch::message_batch() { ++pending.batches; }

message_batch::~message_batch() {
  if (--pending.batches == 0) write_pending();
}

message_capture::message_capture() : outer_(captured) { captured = &text_; }

message_capture::~message_capture() { captured = outer_; }
