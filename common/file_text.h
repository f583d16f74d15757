// Reading a data file whole into memory of its own: without blocking on a
// FIFO or device, within bounds, and as one version of the file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The bytes of a file, in memory of their own; move-only.
class file_text {
 public:
  file_text() = default;
  // A copy of `text`, for tests.
  static file_text copy_of(std::string_view text);

  file_text(file_text&& other) noexcept;
  file_text& operator=(file_text&& other) noexcept;

  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  friend class file_reading;

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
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
// What is read is one version of the file, whatever happens to it
// meanwhile. A file changed within the last 30 ms is read once it has
// stood unchanged that long (a writer may not be done with it), an empty
// one once it has stayed so that long; one that changes while it is read
// is read once more, and one that changes again is reported as "File PATH
// changed while it was read". Nothing that happens to the file later
// changes what was read.
std::optional<file_text> read_file_text(const std::string& path, file_text_limits limits);
