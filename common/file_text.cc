#include "file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "messages.h"

namespace {

enum class outcome { read, not_opened, not_read, changed };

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

bool has_line_longer_than(std::string_view text, size_t longest) {
  while (text.size() > longest) {
    size_t end_of_line = text.substr(0, longest + 1).find('\n');
    if (end_of_line == std::string_view::npos) return true;
    text.remove_prefix(end_of_line + 1);
  }
  return false;
}

long long nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// A write changes the size, or the times, or both.
bool same_version(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim) &&
         nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// How long a file must have stood unchanged before it is read: longer
// than a writer such as cp or cat pauses between its writes, and than two
// steps of the coarse clock that may stamp files (at 100 steps a second),
// within which a later write may leave the file's times as they were.
constexpr long long settling_time = 30'000'000;

long long now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

void pause_for(long long nanoseconds) {
  timespec pause{static_cast<time_t>(nanoseconds / 1'000'000'000),
                 static_cast<long>(nanoseconds % 1'000'000'000)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// How long to wait before the file has stood unchanged for the settling
// time, or 0. A change time further ahead of the clock than that comes
// from a clock set otherwise, and tells nothing.
long long time_to_settle(const struct stat& status) {
  long long age = now() - nanoseconds(status.st_ctim);
  return age < settling_time && age > -settling_time ? settling_time - age : 0;
}

// Waits, once, until the file whose status was just taken has stood
// unchanged for the settling time, and takes its status again then;
// false when it changed meanwhile.
bool settle(int fd, struct stat& status) {
  long long wait = time_to_settle(status);
  if (wait == 0) return true;
  pause_for(wait);
  return fstat(fd, &status) == 0 && time_to_settle(status) == 0;
}

}  // namespace

// Reads files for read_file_text; a class so that it may fill a
// file_text.
class file_reading {
 public:
  // Reads from the start to the end: a file of `size` bytes (as fstat
  // gave it) into a buffer of one byte more, so that growth shows; a file
  // whose size fstat does not know (those of /proc), growing the buffer as
  // it goes.
  static outcome read_all(int fd, size_t size, size_t most_bytes, file_text& text) {
    size_t length = 0, capacity = size > 0 ? size + 1 : 4096;
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
      if (length == capacity) {
        if (size > 0 || capacity > most_bytes) break;
        capacity = std::min(capacity * 2, most_bytes + 1);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(bigger.get(), bytes.get(), length);
        bytes = std::move(bigger);
      }
      ssize_t count =
          pread(fd, bytes.get() + length, capacity - length, static_cast<off_t>(length));
      if (count < 0) {
        if (errno == EINTR) continue;
        return outcome::not_read;
      }
      length += static_cast<size_t>(count);
      // A regular file ends where a read of it comes up short.
      if (count == 0 || (size > 0 && length < capacity)) break;
    }
    if (length > most_bytes) return outcome::not_read;
    text.bytes_ = std::move(bytes);
    text.size_ = length;
    return outcome::read;
  }
};

file_text file_text::copy_of(std::string_view text) {
  file_text copy;
  copy.bytes_ = std::make_unique_for_overwrite<char[]>(text.size() + 1);
  text.copy(copy.bytes_.get(), text.size());
  copy.size_ = text.size();
  return copy;
}

file_text::file_text(file_text&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

file_text& file_text::operator=(file_text&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

namespace {

// One reading of a settled file, whose status was `before`: one version
// of it unless the result is outcome::changed.
outcome read_version(int fd, const struct stat& before, file_text_limits limits, file_text& text) {
  auto size = static_cast<unsigned long long>(before.st_size);
  if (size > limits.most_bytes) return outcome::not_read;
  outcome result = file_reading::read_all(fd, size, limits.most_bytes, text);
  if (result != outcome::read) return result;
  struct stat after;
  if (fstat(fd, &after) != 0) return outcome::not_read;
  if (!same_version(before, after) || (size > 0 && text.view().size() != size))
    return outcome::changed;
  // An empty file may be one that a writer has just cut short to write it
  // anew, whose times change only once the cut is done.
  if (text.view().empty()) {
    pause_for(settling_time);
    if (fstat(fd, &after) != 0) return outcome::not_read;
    if (!same_version(before, after)) return outcome::changed;
  }
  return outcome::read;
}

outcome read_file(const std::string& path, file_text_limits limits, file_text& text) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return outcome::not_opened;
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return outcome::not_opened;
  outcome result = outcome::changed;
  for (int reading = 0; reading < 2 && result == outcome::changed; ++reading) {
    // A change seen: once more, when the writer is done. The file's times
    // may lag behind its size while it is cut short.
    if (reading > 0) {
      pause_for(settling_time);
      if (fstat(file.get(), &status) != 0) return outcome::not_read;
    }
    if (settle(file.get(), status)) result = read_version(file.get(), status, limits, text);
  }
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
    case outcome::changed:
      report("File " + path + " changed while it was read");
      break;
  }
  return std::nullopt;
}
