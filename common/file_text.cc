#include "file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "messages.h"

namespace {

enum class outcome { read, not_opened, not_read };

// Closes the descriptor however the read ends.
class descriptor {
 public:
  explicit descriptor(int fd) : fd_(fd) {}
  ~descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void grow(file_text& text, size_t& capacity, size_t new_capacity) {
  auto bigger = std::make_unique_for_overwrite<char[]>(new_capacity);
  std::memcpy(bigger.get(), text.bytes.get(), text.size);
  text.bytes = std::move(bigger);
  capacity = new_capacity;
}

// Reads to the end, into a buffer one byte larger than the size that
// fstat gave, so that a file of that size takes one read and one more
// that finds the end. Files whose size fstat does not know (those of
// /proc) grow the buffer as they go.
outcome read_all(int fd, size_t size_hint, size_t most_bytes, file_text& text) {
  size_t capacity = std::min(size_hint, most_bytes) + 1;
  text.bytes = std::make_unique_for_overwrite<char[]>(capacity);
  for (;;) {
    if (text.size == capacity) {
      if (capacity > most_bytes) return outcome::not_read;
      grow(text, capacity, std::min(std::max<size_t>(capacity * 2, 4096), most_bytes + 1));
    }
    ssize_t count = read(fd, text.bytes.get() + text.size, capacity - text.size);
    if (count == 0) return outcome::read;
    if (count < 0) {
      if (errno == EINTR) continue;
      return outcome::not_read;
    }
    text.size += static_cast<size_t>(count);
  }
}

bool has_line_longer_than(std::string_view text, size_t longest) {
  while (text.size() > longest) {
    size_t end_of_line = text.substr(0, longest + 1).find('\n');
    if (end_of_line == std::string_view::npos) return true;
    text.remove_prefix(end_of_line + 1);
  }
  return false;
}

outcome read_file(const std::string& path, file_text_limits limits, file_text& text) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return outcome::not_opened;
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return outcome::not_opened;
  if (static_cast<unsigned long long>(status.st_size) > limits.most_bytes) return outcome::not_read;
  outcome result = read_all(file.get(), static_cast<size_t>(status.st_size), limits.most_bytes,
                            text);
  if (result == outcome::read && has_line_longer_than(text.view(), limits.longest_line))
    return outcome::not_read;
  return result;
}

}  // namespace

std::optional<file_text> read_file_text(const std::string& path, file_text_limits limits) {
  file_text text;
  switch (read_file(path, limits, text)) {
    case outcome::read:
      return text;
    case outcome::not_opened:
      report("File " + path + " couldn't be opened");
      break;
    case outcome::not_read:
      report("File " + path + " couldn't be read");
      break;
  }
  return std::nullopt;
}
