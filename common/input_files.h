// The file operands of a filter, read in turn as one input, as cat reads
// them, or a file at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class input_files {
 public:
  // No names: standard input alone. "-" stands for standard input.
  explicit input_files(std::vector<std::string> names);
  input_files(const input_files&) = delete;
  input_files& operator=(const input_files&) = delete;
  ~input_files();

  // Reads up to `size` bytes into `buffer`, going on to the next file at
  // the end of one; 0 only when the last file is done. A file that cannot
  // be opened or read is reported as "NAME: REASON" and left; standard
  // input that was named by no operand reports "read error: REASON".
  size_t read(char* buffer, size_t size);

  // A file at a time: next_file() opens the next file that opens (false
  // when none is left), and read_in_file() reads it, 0 at its end.
  bool next_file();
  size_t read_in_file(char* buffer, size_t size);
  // The name of the file last opened, "-" for standard input.
  const std::string& name() const;

  // The newlines among the bytes from `from` to `to` of the file last
  // opened (counted from where its reading began), read again; false, and
  // nothing counted, where it cannot be read again (a pipe, a terminal)
  // or has been closed.
  bool count_newlines_again(uint64_t from, uint64_t to, uint64_t& newlines);
  // Whether count_newlines_again can count in the file last opened.
  bool can_read_again();

  // Whether any file could not be opened or read.
  bool failed() const { return failed_; }

  // The file that the last read came from, as an index into the names.
  size_t current_index() const { return next_ - 1; }
  const std::string& name(size_t index) const { return names_[index]; }

 private:
  bool open_next();
  void close_current();
  void report_failure(int error);

  std::vector<std::string> names_;
  bool implicit_standard_input_;
  size_t next_ = 0;
  int fd_ = -1;
  uint64_t read_from_current_ = 0;
  enum class again { unknown, yes, no } again_ = again::unknown;
  bool failed_ = false;
};

// The newlines in `text`.
uint64_t count_newlines(std::string_view text);
