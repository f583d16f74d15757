// Writing a whole text to a file descriptor, going on after short writes
// and interruptions.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

// False, with errno set, when a write fails or writes nothing.
inline bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}
