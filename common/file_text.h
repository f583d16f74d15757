// Reading a data file whole: mapped where the file has a size, without
// blocking on a FIFO or device, and within bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The bytes of a file, mapped or in memory of their own; move-only.
class file_text {
 public:
  file_text() = default;
  // A copy of `text`, for tests.
  static file_text copy_of(std::string_view text);

  file_text(file_text&& other) noexcept;
  file_text& operator=(file_text&& other) noexcept;
  file_text(const file_text&) = delete;
  file_text& operator=(const file_text&) = delete;
  ~file_text();

  std::string_view view() const { return {bytes_, size_}; }

 private:
  friend class file_reading;

  char* bytes_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

struct file_text_limits {
  size_t most_bytes;
  size_t longest_line;  // a longer line counts as a read error
};

// The contents of the regular file at `path` (or of the one a symlink
// there names). Anything else is reported as "File PATH couldn't be
// opened", like a missing file; a failed read, a file larger than
// `limits.most_bytes` or with a line longer than `limits.longest_line`,
// as "File PATH couldn't be read". Either way the result is empty.
//
// A mapped file that shrinks while it is in use would end the program
// with SIGBUS; it ends with the read error message and status 1 instead.
std::optional<file_text> read_file_text(const std::string& path, file_text_limits limits);
