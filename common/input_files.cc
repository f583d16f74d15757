/*
 * Joins the named files into one run of bytes, handed out block by block. Reading draws on the
 * current descriptor and opens the next name when there is none, so `fd_` at -1 means that no file
 * is open. A failure is reported and remembered, and reading goes on with the next name.
 */
#include "input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "messages.h"

input_files::input_files(std::vector<std::string> names)
    : names_(std::move(names)), implicit_standard_input_(names_.empty()) {
  if (implicit_standard_input_) names_.push_back("-");
}

input_files::~input_files() { close_current(); }

size_t input_files::read(char* buffer, size_t size) {
  while (fd_ >= 0 || open_next()) {
    ssize_t n = ::read(fd_, buffer, size);
    // Only a positive count is returned here, so an empty file cannot look like the end of all
    // input.
    if (n > 0) return static_cast<size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) report_failure(errno);
    close_current();
  }
  return 0;
}

bool input_files::open_next() {
  while (next_ < names_.size()) {
    // Advances before anything can fail: report_failure takes the name at `next_ - 1`.
    const std::string& name = names_[next_++];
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
    return true;
  }
  return false;
}

void input_files::close_current() {
  if (fd_ > STDIN_FILENO) close(fd_);
  fd_ = -1;
}

void input_files::report_failure(int error) {
  failed_ = true;
  const std::string& name = names_[next_ - 1];
  if (implicit_standard_input_)
    report(std::string("read error: ") + std::strerror(error));
  else
    report(name + ": " + std::strerror(error));
}
