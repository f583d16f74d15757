#include "library_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ext/stdio_filebuf.h>

#include "messages.h"

namespace {

// A descriptor for reading `path`, or -1 when it cannot be opened or is
// anything but a regular file. O_NONBLOCK keeps a FIFO from waiting for
// a writer; the check is made on the descriptor itself, so that nothing
// can be swapped in between.
int open_regular_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

const char* const default_library_dir = MXFILTERS_FULL_LIBRARY_DIR;
const char* const default_macros_dir = MXFILTERS_MACROS_DIR;
const char* const default_table_dir = MXFILTERS_TABLE_DIR;
const char* const mxlibdir_env_raw = std::getenv("MXLIBDIR");
const std::string mxlibdir_env = mxlibdir_env_raw ? mxlibdir_env_raw : "";
const std::string file_name_prefix =
    mxlibdir_env.empty() ? std::string(default_library_dir) : mxlibdir_env;

std::string library_dir_usage() {
  return std::string("Environment:\n"
                     "  MXLIBDIR  the library directory; unset or empty means the default,\n"
                     "            ") +
         default_library_dir + "\n\nLibrary directory in use: " + file_name_prefix +
         "\nLaTeX macros in use: " + library_path("mxlatex.ent") +
         "\nEntity table in use: " + library_path("mxents.txt") + "\n";
}

std::string library_dir_of(const std::string& name) {
  if (mxlibdir_env.empty()) {
    if (name == "mxlatex.ent") return default_macros_dir;
    if (name == "mxents.txt") return default_table_dir;
  }
  return file_name_prefix;
}

std::string library_path(const std::string& name) {
  std::string path = library_dir_of(name);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

prefixed_ifstream::prefixed_ifstream(std::string name) {
  std::string path = library_path(name);
  int fd = open_regular_file(path);
  if (fd >= 0) {
    // The stream reads through the checked descriptor: a buffer made on
    // it hands its file over to the stream's own buffer.
    __gnu_cxx::stdio_filebuf<char> checked(fd, std::ios::in | std::ios::binary);
    if (checked.is_open())
      rdbuf()->swap(checked);
    else
      ::close(fd);
  }
  if (!is_open()) setstate(std::ios::failbit);
  if (!good()) report("File " + path + " couldn't be opened");
}
