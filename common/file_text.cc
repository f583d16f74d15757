#include "file_text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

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

bool has_line_longer_than(std::string_view text, size_t longest) {
  while (text.size() > longest) {
    size_t end_of_line = text.substr(0, longest + 1).find('\n');
    if (end_of_line == std::string_view::npos) return true;
    text.remove_prefix(end_of_line + 1);
  }
  return false;
}

// The one mapping that SIGBUS can come from, and the message to give then.
struct guarded_mapping {
  const char* begin = nullptr;
  const char* end = nullptr;
  char message[4096];
  size_t message_size = 0;
};
guarded_mapping guarded;

void on_bus_error(int signal, siginfo_t* info, void*) {
  auto address = static_cast<const char*>(info->si_addr);
  if (address >= guarded.begin && address < guarded.end) {
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, guarded.message, guarded.message_size);
    _exit(1);
  }
  // Not ours: end as SIGBUS would have.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal, &default_action, nullptr);
  raise(signal);
}

void guard(const char* bytes, size_t size, const std::string& path) {
  std::string message = std::string(program_name()) + ": File " + path + " couldn't be read\n";
  if (message.size() > sizeof guarded.message) return;  // a path that long: SIGBUS as it is
  message.copy(guarded.message, message.size());
  guarded.message_size = message.size();
  guarded.begin = bytes;
  guarded.end = bytes + size;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

// Reads and maps files for read_file_text; a class so that it may fill
// a file_text.
class file_reading {
 public:
  // Maps the file: its pages stay those of the page cache, where a read
  // would fill as many new pages of memory, which costs a short run more
  // than anything else it does.
  static bool map(int fd, size_t size, const std::string& path, file_text& text) {
    void* bytes = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes == MAP_FAILED) return false;
    text.bytes_ = static_cast<char*>(bytes);
    text.size_ = size;
    text.mapped_ = true;
    guard(text.bytes_, size, path);
    return true;
  }

  // Reads to the end a file whose size fstat does not know (those of
  // /proc), growing the buffer as it goes.
  static outcome read_all(int fd, size_t most_bytes, file_text& text) {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, capacity = 0;
    for (;;) {
      if (size == capacity) {
        if (capacity > most_bytes) return outcome::not_read;
        capacity = std::min(std::max<size_t>(capacity * 2, 4096), most_bytes + 1);
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (size > 0) std::memcpy(bigger.get(), bytes.get(), size);
        bytes = std::move(bigger);
      }
      ssize_t count = read(fd, bytes.get() + size, capacity - size);
      if (count == 0) break;
      if (count < 0) {
        if (errno == EINTR) continue;
        return outcome::not_read;
      }
      size += static_cast<size_t>(count);
    }
    text = file_text::copy_of(std::string_view(bytes.get(), size));
    return outcome::read;
  }
};

file_text file_text::copy_of(std::string_view text) {
  file_text copy;
  copy.bytes_ = new char[text.size() + 1];
  text.copy(copy.bytes_, text.size());
  copy.size_ = text.size();
  return copy;
}

file_text::file_text(file_text&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

file_text& file_text::operator=(file_text&& other) noexcept {
  if (this != &other) {
    file_text old(std::move(*this));
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

file_text::~file_text() {
  if (mapped_) {
    if (guarded.begin == bytes_) guarded.begin = guarded.end = nullptr;
    munmap(bytes_, size_);
  } else {
    delete[] bytes_;
  }
}

namespace {

outcome read_file(const std::string& path, file_text_limits limits, file_text& text) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return outcome::not_opened;
  struct stat status;
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return outcome::not_opened;
  auto size = static_cast<unsigned long long>(status.st_size);
  if (size > limits.most_bytes) return outcome::not_read;
  if (size == 0 || !file_reading::map(file.get(), size, path, text)) {
    outcome result = file_reading::read_all(file.get(), limits.most_bytes, text);
    if (result != outcome::read) return result;
  }
  if (has_line_longer_than(text.view(), limits.longest_line)) return outcome::not_read;
  return outcome::read;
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
