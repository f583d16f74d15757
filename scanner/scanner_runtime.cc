#include "scanner_runtime.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>

#include "command_line.h"
#include "input_files.h"
#include "input_text.h"
#include "messages.h"
#include "write_all.h"

namespace {

// Where a file's text begins in what the scanner reads: its first byte,
// and the line of that byte as the rules count lines.
struct file_start {
  uint64_t offset;
  int64_t line;
  size_t file;
};

// The input: standard input alone, or the file operands.
struct input_state {
  std::optional<input_files> files;
  bool ended = false;
  uint64_t bytes_read = 0;   // given to the scanner
  bool line_ends_counted = false;
  int64_t line_ends_read = 0;
  // The last place whose line ends were asked for, and their count.
  uint64_t counted_offset = 0;
  int64_t counted_line_ends = 0;
  // What the scanner is given, as it is made: its bytes and line ends so
  // far, and where each file began in it.
  uint64_t bytes_made = 0;
  int64_t line_ends_made = 0;
  std::vector<file_start> file_starts;
  size_t current_file = SIZE_MAX;
  bool after_cr = false;  // the last byte given was a CR, now an LF
  // Checked text: the decoder, and the text made and not yet taken.
  std::optional<input_text> text;
  std::string made;
  size_t made_taken = 0;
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

const std::string& file_name(size_t file) { return input.files->name(file); }

// "PROG: " and the place: "FILE:LINE: " or "line LINE: ".
std::string place_text(size_t file, int64_t line, bool named) {
  std::string text;
  if (named || input.files) text = std::string(program_name()) + ": ";
  char digits[24];
  std::string_view number(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, line).ptr - digits));
  if (input.files) text.append(file_name(file)).append(":").append(number).append(": ");
  else text.append("line ").append(number).append(": ");
  return text;
}

// The bytes that the scanner is given next, as they are made.
void note_made(const char* bytes, size_t length) {
  input.bytes_made += length;
  if (input.files) input.line_ends_made += std::count(bytes, bytes + length, '\n');
}

void begin_file(size_t file) {
  input.current_file = file;
  input.after_cr = false;
  if (input.files) input.file_starts.push_back({input.bytes_made, input.line_ends_made + 1, file});
}

// TeX and XML alike end a line at CR LF, at a CR alone and at LF: the
// rules see each as one LF. In place; returns the new length.
size_t normalize_line_ends(char* bytes, size_t length) {
  char* end = bytes + length;
  char* p = bytes;
  if (input.after_cr && p < end && *p == '\n') ++p;  // a CR LF that the block's start cut
  if (length > 0) input.after_cr = end[-1] == '\r';
  char* to = bytes;
  while (p < end) {
    char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    char* stop = cr ? cr : end;
    if (to != p) std::memmove(to, p, static_cast<size_t>(stop - p));
    to += stop - p;
    if (!cr) break;
    *to++ = '\n';
    p = cr + 1;
    if (p < end && *p == '\n') ++p;
  }
  return static_cast<size_t>(to - bytes);
}

// A block of the raw input, and the file it came from.
size_t read_raw(char* buffer, size_t size, size_t& file) {
  if (!input.files) {
    file = 0;
    return static_cast<size_t>(read_standard_input(buffer, static_cast<int>(size)));
  }
  size_t n = input.files->read(buffer, size);
  file = input.files->current_index();
  return n;
}

// The next block as it stands but for its line ends; a block that was
// only the LF of a CR LF is no block.
size_t read_plain(char* buffer, size_t size) {
  for (;;) {
    size_t file;
    size_t raw = read_raw(buffer, size, file);
    if (raw > 0 && file != input.current_file) begin_file(file);
    size_t n = normalize_line_ends(buffer, raw);
    note_made(buffer, n);
    if (n > 0 || raw == 0) return n;
  }
}

// The next block of checked text: made from blocks of the input until
// there is some, or the input has ended. A block that the checks keep as
// it is stays where it was read.
size_t read_checked(char* buffer, size_t size) {
  std::string& made = input.made;
  while (input.made_taken == made.size()) {
    made.clear();
    input.made_taken = 0;
    size_t file;
    size_t n = read_raw(buffer, size, file);
    bool other_file = n == 0 || file != input.current_file;
    if (other_file && input.current_file != SIZE_MAX) input.text->end_file(made);
    note_made(made.data(), made.size());
    if (n == 0) {
      input.current_file = SIZE_MAX;
      if (made.empty()) return 0;
      break;
    }
    if (other_file) begin_file(file);
    size_t before = made.size();
    if (!input.text->decode(std::string_view(buffer, n), other_file, made)) {
      if (before == 0) {
        n = normalize_line_ends(buffer, n);
        note_made(buffer, n);
        if (n > 0) return n;
        continue;
      }
      made.append(buffer, n);
    }
    made.resize(before + normalize_line_ends(made.data() + before, made.size() - before));
    note_made(made.data() + before, made.size() - before);
  }
  size_t n = std::min(size, made.size() - input.made_taken);
  std::memcpy(buffer, made.data() + input.made_taken, n);
  input.made_taken += n;
  return n;
}

}  // namespace

void scanner_open_input(std::vector<std::string> operands, scanner_input_options options) {
  if (!operands.empty()) input.files.emplace(std::move(operands));
  scanner_output.flush_lines = isatty(STDOUT_FILENO);
  input.messages.emplace();
  input.line_ends_counted = options.line_ends_counted;
  if (!options.checked_text) return;
  input.text.emplace(options.encoding, [](int64_t line, std::string_view text) {
    write_message_line(place_text(input.current_file, line, true) + std::string(text));
  });
  if (!input.text->usable()) {
    report("unsupported input encoding '" + options.encoding + "'");
    write_message_line(std::string("Try '") + program_name() + " --help' for more information.");
    flush_messages();
    std::exit(usage_status);
  }
}

// Once the input has ended nothing more is read, even after the scanner's
// input() has reset its buffer: at a terminal the end is not final.
int scanner_read(char* buffer, int size) {
  if (input.ended) return 0;
  size_t n = input.text ? read_checked(buffer, static_cast<size_t>(size))
                        : read_plain(buffer, static_cast<size_t>(size));
  if (n == 0) input.ended = true;
  if (scanner_nul_stand_ins) mark_stand_ins(buffer, n);
  input.bytes_read += n;
  if (input.line_ends_counted) input.line_ends_read += std::count(buffer, buffer + n, '\n');
  return static_cast<int>(n);
}

uint64_t scanner_offset(const char* where, const char* buffer_end) {
  return input.bytes_read - static_cast<uint64_t>(buffer_end - where);
}

uint64_t scanner_bytes_read() { return input.bytes_read; }

int64_t scanner_line_ends_read() { return input.line_ends_read; }

// From the last place asked for if the buffer still holds it, so that a
// flood of messages costs no more than the bytes between them.
int64_t scanner_line_ends_before(const char* where, const char* buffer_start, const char* buffer_end) {
  uint64_t offset = scanner_offset(where, buffer_end);
  uint64_t start = scanner_offset(buffer_start, buffer_end);
  int64_t ends;
  if (input.counted_offset >= start && input.counted_offset <= offset)
    ends = input.counted_line_ends + std::count(buffer_start + (input.counted_offset - start), where, '\n');
  else
    ends = input.line_ends_read - std::count(where, buffer_end, '\n');
  input.counted_offset = offset;
  input.counted_line_ends = ends;
  return ends;
}

void scanner_report_at(int64_t line, uint64_t offset, std::string_view text, bool named) {
  size_t file = 0;
  if (input.files) {
    const std::vector<file_start>& starts = input.file_starts;
    if (offset >= input.bytes_made && offset > 0) offset = input.bytes_made - 1;
    auto after = std::upper_bound(starts.begin(), starts.end(), offset,
                                  [](uint64_t at, const file_start& s) { return at < s.offset; });
    if (after != starts.begin()) {
      const file_start& start = after[-1];
      file = start.file;
      line = std::max<int64_t>(1, line - start.line + 1);
    }
  }
  write_message_line(place_text(file, line, named) + std::string(text));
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
  if (void (*close_open)() = scanner_before_fatal_exit) {
    scanner_before_fatal_exit = nullptr;
    close_open();
  }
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
  if (input.files && input.files->failed()) return scanner_fatal_status;
  return input.text && input.text->reported() ? std::max(status, 1) : status;
}

void scanner_runtime_reset() {
  input.messages.reset();
  input.files.reset();
  input.ended = false;
  input.bytes_read = 0;
  input.line_ends_counted = false;
  input.line_ends_read = 0;
  input.counted_offset = 0;
  input.counted_line_ends = 0;
  input.bytes_made = 0;
  input.line_ends_made = 0;
  input.file_starts.clear();
  input.current_file = SIZE_MAX;
  input.after_cr = false;
  input.text.reset();
  input.made.clear();
  input.made_taken = 0;
  scanner_before_fatal_exit = nullptr;
  scanner_stand_ins_seen = false;
  scanner_output.length = 0;
}
