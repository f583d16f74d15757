#include "library_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "messages.h"

namespace {

void report_open_failure(const std::string& path) {
  report("File " + path + " couldn't be opened");
}

}  // namespace

const char* const default_library_dir = MXFILTERS_LIBRARY_DIR;
const char* const mxlibdir_env_raw = std::getenv("MXLIBDIR");
const std::string mxlibdir_env = mxlibdir_env_raw ? mxlibdir_env_raw : "";
const std::string file_name_prefix =
    mxlibdir_env.empty() ? std::string(default_library_dir) : mxlibdir_env;

std::string library_dir_usage() {
  return std::string("Environment:\n"
                     "  MXLIBDIR  the library directory; unset or empty means the default,\n"
                     "            ") +
         default_library_dir + "\n\nLibrary directory in use: " + file_name_prefix + "\n";
}

std::string library_path(const std::string& name) {
  std::string path = file_name_prefix;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

prefixed_ifstream::prefixed_ifstream(std::string name) {
  std::string path = library_path(name);
  open(path, std::ios::in | std::ios::binary);
  // A directory opens like a file here, and would then read as empty.
  std::error_code ignored;
  if (good() && std::filesystem::is_directory(path, ignored)) {
    close();
    setstate(std::ios::failbit);
  }
  if (!good()) report_open_failure(path);
}

prefixed_ofstream::prefixed_ofstream(std::string name) {
  std::string path = library_path(name);
  open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!good()) report_open_failure(path);
}
