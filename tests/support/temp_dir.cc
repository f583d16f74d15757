/*
 * Creates a uniquely named directory, resolves names against it for reading and writing, and
 * deletes the whole tree on destruction. The members build full paths with `file` and leave the
 * stream work to read_file and write_file, which throw when a file cannot be opened or written.
 */
#include "temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

temp_dir::temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "mxtest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  // Taking an error code keeps these calls from reporting filesystem errors by exception, which
  // must not leave a destructor.
  std::error_code ignored;
  // Tests may leave read-only directories behind; open them up first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string temp_dir::file(const std::string& name) const { return path_ + "/" + name; }

void temp_dir::write(const std::string& name, const std::string& content) const {
  fs::create_directories(fs::path(file(name)).parent_path());
  write_file(file(name), content);
}

std::string temp_dir::read(const std::string& name) const { return read_file(file(name)); }

bool temp_dir::exists(const std::string& name) const { return fs::exists(file(name)); }

std::string temp_dir::write_script(const std::string& body) const {
  std::string path = file("run.sh");
  write_file(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file sets failbit on `text` only, and the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing brings out errors still hidden by buffering.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}
