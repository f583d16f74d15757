// One-line messages on standard error, prefixed with the program's name.
#pragma once

#include <string>
#include <string_view>

// The name that begins every message; each program sets it first thing
// in main. Until then it is "mxfilters".
void set_program_name(const char* name);
const char* program_name();

// Writes "NAME: " text and a newline on standard error. The line is built
// first and goes out in one write, so that the lines of processes that
// share standard error do not run into each other.
void report(std::string_view text);

// Writes `line` and a newline on standard error as it stands, in one
// write like report.
void write_message_line(std::string_view line);

// While an object of this class lives, messages are collected and written
// several whole lines at a time, at most PIPE_BUF bytes in one write (so
// that a pipe takes each write whole); the rest goes out when it ends.
// A terminal gets each line at once. For a pass that may report at every
// character.
class message_batch {
 public:
  message_batch();
  ~message_batch();
  message_batch(const message_batch&) = delete;
  message_batch& operator=(const message_batch&) = delete;
};

// Writes out the lines that a batch holds so far.
void flush_messages();

// While an object of this class lives, messages are appended to `text()`
// instead of going to standard error; for tests and fuzz targets.
class message_capture {
 public:
  message_capture();
  ~message_capture();
  message_capture(const message_capture&) = delete;
  message_capture& operator=(const message_capture&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::string* outer_;
};
