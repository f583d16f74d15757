// What both flex scanners share around their rules: the input, read from
// file operands in turn; one output buffer; batched messages; the fatal
// errors; and the status at the end of a run. The rule files reach it
// through flex_scanner.h; nothing here knows flex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The longest match a scanner takes, and the status of its fatal errors.
inline constexpr int scanner_token_limit = 8192;
inline constexpr int scanner_fatal_status = 2;

// NUL bytes reach the scanner as this byte instead: flex rescans a match
// from its start at every NUL, which makes matches that run across NULs
// quadratic. No rule may tell the two apart; the original byte comes back
// through scanner_original_byte. A rule file may stand it in for other
// bytes too (scanner_stand_in).
inline constexpr char nul_stand_in = '\x01';
// Whether the input had any byte that the stand-in can be taken for.
inline bool scanner_stand_ins_seen = false;
// Off for a rule file that keeps NUL out of every long match itself: its
// rules then see NUL bytes as they are.
inline bool scanner_nul_stand_ins = true;

// How a run reads its input.
struct scanner_input_options {
  // The input made UTF-8 text that XML may hold, as input_text.h says,
  // each problem reported at its place; the run then ends with status 1
  // at least.
  bool checked_text = false;
  std::string encoding;  // the input's, through iconv; empty for UTF-8
  // The line ends that the scanner is given counted, for
  // scanner_line_ends_before.
  bool line_ends_counted = false;
};

// Starts a run over the file operands, read in turn as one input ("-" is
// standard input). Without operands standard input is read, and a failed
// read is the scanner's fatal error; a named file that fails is reported
// as "PROG: FILE: REASON", the others are still read, and the run ends
// with the fatal status. An encoding that iconv cannot read is refused
// with the usage status before anything is read.
void scanner_open_input(std::vector<std::string> operands, scanner_input_options options = {});

// The input offset of a byte in the scanner's buffer, whose valid bytes
// end at `buffer_end`.
uint64_t scanner_offset(const char* where, const char* buffer_end);

// The bytes given to the scanner so far, and the line ends among them
// when they are counted.
uint64_t scanner_bytes_read();
int64_t scanner_line_ends_read();
// The line ends of the input before a byte in the scanner's buffer, whose
// valid bytes, the last ones given, run from `buffer_start` to
// `buffer_end`. Asked again further on, it counts only the bytes between.
int64_t scanner_line_ends_before(const char* where, const char* buffer_start, const char* buffer_end);

// Reports `text` at a place of the input: `line` as the rules count lines
// over the whole input, `offset` that of a byte on that line (one past
// the input's end stands for its last byte). With file operands the line
// is "PROG: FILE:LINE: text", the file's own line; from standard input
// alone "PROG: line LINE: text", or "line LINE: text" when not `named`.
void scanner_report_at(int64_t line, uint64_t offset, std::string_view text, bool named = true);

// Runs at a fatal error before the output is flushed, to close what the
// rules left open.
inline void (*scanner_before_fatal_exit)() = nullptr;

// Fills `buffer` with up to `size` bytes of the input (a terminal gives a
// line a read), each CR LF and each CR alone made one LF; 0 at the end,
// and on every call after it.
int scanner_read(char* buffer, int size);

// Puts the stand-in byte in place of the byte at `where` in the
// scanner's buffer, for a byte that no rule can take apart from it any
// more.
void scanner_stand_in(char* where, const char* buffer_end);

// The input byte that `byte` stands for. `where` is its place in the
// scanner's buffer, whose valid bytes end at `buffer_end`; the buffer
// always holds the last bytes read.
char scanner_original_byte(char byte, const char* where, const char* buffer_end);

// Standard output, through one buffer written with write(2). A terminal
// sees each line as it is done. A failed write is reported as
// "PROG: write error: REASON" and ends the run with the fatal status.
struct scanner_output_buffer {
  char bytes[1 << 16];
  size_t length = 0;
  bool flush_lines = false;
};
inline scanner_output_buffer scanner_output;

void scanner_flush_output();

inline void scanner_put_char(char c) {
  if (scanner_output.length == sizeof scanner_output.bytes) scanner_flush_output();
  scanner_output.bytes[scanner_output.length++] = c;
  if (c == '\n' && scanner_output.flush_lines) scanner_flush_output();
}

// Every text is shorter than the buffer, so it fits once flushed.
inline void scanner_put(std::string_view text) {
  scanner_output_buffer& out = scanner_output;
  if (text.size() > sizeof out.bytes - out.length) scanner_flush_output();
  std::memcpy(out.bytes + out.length, text.data(), text.size());
  out.length += text.size();
  if (out.flush_lines && std::memchr(text.data(), '\n', text.size())) scanner_flush_output();
}

void restore_nul_bytes(char* copy, const char* text, size_t length, const char* buffer_end);

// Copies text of the scanner's buffer, with its NUL bytes given back.
inline void scanner_echo(const char* text, size_t length, const char* buffer_end) {
  scanner_output_buffer& out = scanner_output;
  if (length > sizeof out.bytes - out.length) scanner_flush_output();
  char* copy = out.bytes + out.length;
  std::memcpy(copy, text, length);
  if (scanner_stand_ins_seen && std::memchr(copy, nul_stand_in, length))
    restore_nul_bytes(copy, text, length, buffer_end);
  out.length += length;
  if (out.flush_lines && std::memchr(copy, '\n', length)) scanner_flush_output();
}

// Messages go through write_message_line (messages.h): from the start of
// a run to its end they are gathered, many whole lines to one write(2)
// but never more than a pipe takes at once, so that a flood of them costs
// little and lines from programs sharing standard error never mix; a
// terminal gets each at once.

// The scanner's fatal error: the message alone on standard error, what
// is already written stays written, and the run ends with the fatal
// status.
[[noreturn]] void scanner_fatal(const char* message);

inline void scanner_check_token_length(size_t length) {
  if (length >= scanner_token_limit) scanner_fatal("token too large, exceeds YYLMAX");
}

// Refuses to enlarge the read buffer (`block` is it when it equals
// `read_buffer`); any other block grows as asked.
void* scanner_realloc(void* block, size_t size, const void* read_buffer);

// Ends a run: writes the final newline, flushes output and messages, and
// gives `status`, or the fatal status when a file operand failed.
int scanner_finish(int status);

// Forgets everything of the last run, for a run inside another program.
void scanner_runtime_reset();
