#include "scanner_runtime.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>

#include "input_files.h"
#include "messages.h"

namespace {

// The input: standard input alone, or the file operands.
struct input_state {
  std::optional<input_files> files;
  bool ended = false;
  uint64_t bytes_read = 0;
  // What each stand-in byte stood for, by input offset. The scanner's
  // buffer (16384 bytes, never enlarged) only holds the last bytes read,
  // so a window twice its size is enough.
  std::array<char, 1 << 15> original{};
};
input_state input;

constexpr size_t window_mask = std::tuple_size_v<decltype(input.original)> - 1;

char& original_at(const char* where, const char* buffer_end) {
  uint64_t offset = input.bytes_read - static_cast<uint64_t>(buffer_end - where);
  return input.original[offset & window_mask];
}

// Messages wait here; PIPE_BUF bytes go to a pipe in one piece.
struct message_buffer {
  char bytes[4096];
  size_t length = 0;
  bool at_terminal = false;
};
message_buffer messages;

void flush_messages();

void write_all(int fd, const char* data, size_t length, bool report_failure) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && report_failure) {
      scanner_output.length = 0;
      flush_messages();
      report(std::string("write error: ") + std::strerror(errno));
      std::exit(scanner_fatal_status);
    }
    if (n <= 0) return;  // standard error is gone: nowhere left to say it
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void flush_messages() {
  write_all(STDERR_FILENO, messages.bytes, messages.length, false);
  messages.length = 0;
}

// Each stand-in byte of a fresh block is marked with what it stood for.
void mark_stand_ins(char* block, size_t length) {
  for (char wanted : {nul_stand_in, '\0'}) {  // stand-ins first: NULs become stand-ins
    char* end = block + length;
    for (char* p = block; (p = static_cast<char*>(std::memchr(p, wanted, end - p))); ++p) {
      input.original[(input.bytes_read + (p - block)) & window_mask] = wanted;
      *p = nul_stand_in;
      scanner_stand_ins_seen = true;
    }
  }
}

int read_standard_input(char* buffer, int size) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buffer, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) scanner_fatal("input in flex scanner failed");
    return static_cast<int>(n);
  }
}

}  // namespace

void scanner_open_input(std::vector<std::string> operands) {
  if (!operands.empty()) input.files.emplace(std::move(operands));
  scanner_output.flush_lines = isatty(STDOUT_FILENO);
  messages.at_terminal = isatty(STDERR_FILENO);
}

// Once the input has ended nothing more is read, even after the scanner's
// input() has reset its buffer: at a terminal the end is not final.
int scanner_read(char* buffer, int size) {
  if (input.ended) return 0;
  // Messages about the input so far go out before any about a file.
  flush_messages();
  int n = input.files ? static_cast<int>(input.files->read(buffer, static_cast<size_t>(size)))
                      : read_standard_input(buffer, size);
  if (n == 0) input.ended = true;
  if (scanner_nul_stand_ins) mark_stand_ins(buffer, static_cast<size_t>(n));
  input.bytes_read += static_cast<uint64_t>(n);
  return n;
}

void scanner_stand_in(char* where, const char* buffer_end) {
  original_at(where, buffer_end) = *where;
  *where = nul_stand_in;
  scanner_stand_ins_seen = true;
}

char scanner_original_byte(char byte, const char* where, const char* buffer_end) {
  return byte == nul_stand_in ? original_at(where, buffer_end) : byte;
}

void restore_nul_bytes(char* copy, const char* text, size_t length, const char* buffer_end) {
  for (size_t i = 0; i < length; ++i) copy[i] = scanner_original_byte(copy[i], text + i, buffer_end);
}

void scanner_flush_output() {
  write_all(STDOUT_FILENO, scanner_output.bytes, scanner_output.length, true);
  scanner_output.length = 0;
}

void scanner_message(std::string_view line) {
  if (line.size() + 1 > sizeof messages.bytes - messages.length) flush_messages();
  if (line.size() + 1 > sizeof messages.bytes) {
    write_message_line(line);
    return;
  }
  std::memcpy(messages.bytes + messages.length, line.data(), line.size());
  messages.length += line.size();
  messages.bytes[messages.length++] = '\n';
  if (messages.at_terminal) flush_messages();
}

// The message first, so that it is not lost if the output fails too.
void scanner_fatal(const char* message) {
  flush_messages();
  write_message_line(message);
  scanner_flush_output();
  std::exit(scanner_fatal_status);
}

void* scanner_realloc(void* block, size_t size, const void* read_buffer) {
  if (block != nullptr && block == read_buffer)
    scanner_fatal("input buffer overflow, can't enlarge buffer because scanner uses REJECT");
  return std::realloc(block, size);
}

int scanner_finish(int status) {
  scanner_put_char('\n');
  flush_messages();
  scanner_flush_output();
  return input.files && input.files->failed() ? scanner_fatal_status : status;
}

void scanner_runtime_reset() {
  input.files.reset();
  input.ended = false;
  input.bytes_read = 0;
  scanner_stand_ins_seen = false;
  scanner_output.length = 0;
  messages.length = 0;
}
