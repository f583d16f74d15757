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
#include "write_all.h"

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
  // The run's messages, the files' own among them, gathered in order.
  std::optional<message_batch> messages;
};
input_state input;

constexpr size_t window_mask = std::tuple_size_v<decltype(input.original)> - 1;

char& original_at(const char* where, const char* buffer_end) {
  uint64_t offset = input.bytes_read - static_cast<uint64_t>(buffer_end - where);
  return input.original[offset & window_mask];
}

// A failed write is reported and ends the run: the output is lost.
void write_output(const char* data, size_t length) {
  if (!write_all(STDOUT_FILENO, std::string_view(data, length))) {
    scanner_output.length = 0;
    report(std::string("write error: ") + std::strerror(errno));
    flush_messages();
    std::exit(scanner_fatal_status);
  }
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
  input.messages.emplace();
}

// Once the input has ended nothing more is read, even after the scanner's
// input() has reset its buffer: at a terminal the end is not final.
int scanner_read(char* buffer, int size) {
  if (input.ended) return 0;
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
  write_output(scanner_output.bytes, scanner_output.length);
  scanner_output.length = 0;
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
  input.messages.reset();
  input.files.reset();
  input.ended = false;
  input.bytes_read = 0;
  scanner_stand_ins_seen = false;
  scanner_output.length = 0;
}
