/*
 * Reads a list of named files, or standard input, through one descriptor at a time, and can go
 * back over the current one to count newlines. Callers either let read run across file boundaries
 * or step with next_file and read_in_file; both share the same position in the list, descriptor
 * and byte count. That byte count lets count_newlines_again find where reading began, as long as
 * the file is still open.
 */
#include "input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "messages.h"

input_files::input_files(std::vector<std::string> names)
    : names_(std::move(names)), implicit_standard_input_(names_.empty()) {
  // The flag was set before this push, so a "-" that the caller named still reports failures under
  // its name.
  if (implicit_standard_input_) names_.push_back("-");
}

input_files::~input_files() { close_current(); }

size_t input_files::read(char* buffer, size_t size) {
  for (;;) {
    if (fd_ < 0 && !open_next()) return 0;
    size_t n = read_in_file(buffer, size);
    // Zero means the end or a read failure already reported, and both lead to the next file. A
    // `size` of 0 would look the same and skip files.
    if (n > 0) return n;
    close_current();
  }
}

bool input_files::next_file() {
  close_current();
  return open_next();
}

size_t input_files::read_in_file(char* buffer, size_t size) {
  while (fd_ >= 0) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) {
      read_from_current_ += static_cast<uint64_t>(n);
      return static_cast<size_t>(n);
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    report_failure(errno);
    close_current();
  }
  return 0;
}

const std::string& input_files::name() const { return names_[next_ == 0 ? 0 : next_ - 1]; }

bool input_files::open_next() {
  while (next_ < names_.size()) {
    // next_ moves on before the open, so report_failure finds this name at next_ - 1 and a failing
    // name is not tried twice.
    const std::string& name = names_[next_++];
    read_from_current_ = 0;
    again_ = again::unknown;
    if (name == "-") {
      fd_ = STDIN_FILENO;
      return true;
    }
    fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      report_failure(errno);
      continue;
    }
    // A directory opens, but reading it fails; say so as cat does.
    struct stat status;
    if (fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
      report_failure(EISDIR);
      close_current();
      continue;
    }
    again_ = S_ISREG(status.st_mode) ? again::yes : again::no;
    return true;
  }
  return false;
}

void input_files::close_current() {
  // Descriptor 0 stays open, so a second "-" goes on from where the first stopped.
  if (fd_ > STDIN_FILENO) close(fd_);
  fd_ = -1;
  again_ = again::no;
}

void input_files::report_failure(int error) {
  failed_ = true;
  const std::string& name = names_[next_ - 1];
  if (implicit_standard_input_)
    report(std::string("read error: ") + std::strerror(error));
  else
    report(name + ": " + std::strerror(error));
}

// Standard input is asked only when a line number needs it: most runs
// never do.
bool input_files::can_read_again() {
  if (again_ == again::unknown) {
    struct stat status;
    again_ = fd_ >= 0 && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) ? again::yes
                                                                              : again::no;
  }
  return again_ == again::yes;
}

bool input_files::count_newlines_again(uint64_t from, uint64_t to, uint64_t& newlines) {
  if (!can_read_again()) return false;
  // Where reading began: standard input may have been read in part before.
  const off_t now = lseek(fd_, 0, SEEK_CUR);
  if (now < 0 || static_cast<uint64_t>(now) < read_from_current_) return false;
  // With the offset at 1000 after 300 bytes read here, `start` is 700, and `from` 50 means offset
  // 750.
  const uint64_t start = static_cast<uint64_t>(now) - read_from_current_;
  std::array<char, 65536> buffer;
  newlines = 0;
  while (from < to) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), to - from));
    // pread leaves the descriptor's offset alone, so the next ordinary read goes on undisturbed.
    ssize_t n = pread(fd_, buffer.data(), wanted, static_cast<off_t>(start + from));
    if (n < 0 && errno == EINTR) continue;
    // A file cut short meanwhile counts what is left of it.
    if (n <= 0) break;
    newlines += count_newlines(std::string_view(buffer.data(), static_cast<size_t>(n)));
    from += static_cast<uint64_t>(n);
  }
  return true;
}

// Sums of bytes that hold at most 255 counts each, so that the compiler
// adds many bytes in one instruction.
uint64_t count_newlines(std::string_view text) {
  uint64_t total = 0;
  while (!text.empty()) {
    constexpr size_t lanes = 32;
    // At most 8160 bytes, or 255 rounds of 32, so no uint8_t count can wrap. For 10000 bytes the
    // second chunk is 1840: 57 rounds, then 16 bytes one by one.
    const size_t chunk = std::min<size_t>(text.size(), 255 * lanes);
    std::array<uint8_t, lanes> counts{};
    size_t i = 0;
    for (; i + lanes <= chunk; i += lanes)
      for (size_t k = 0; k < lanes; ++k) counts[k] += text[i + k] == '\n';
    for (uint8_t count : counts) total += count;
    for (; i < chunk; ++i) total += text[i] == '\n';
    text.remove_prefix(chunk);
  }
  return total;
}
