// Reading a data file whole: one read where the size is known, without
// blocking on a FIFO or device, and within bounds.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct file_text {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;

  std::string_view view() const { return {bytes.get(), size}; }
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
std::optional<file_text> read_file_text(const std::string& path, file_text_limits limits);
