// The file operands of a filter, read in turn as one input, as cat reads
// them.
#pragma once

#include <cstddef>
#include <string>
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
  bool failed_ = false;
};
