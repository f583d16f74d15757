// A scratch directory that lives as long as the object, and small file
// helpers for tests.
#pragma once

#include <string>

class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string file(const std::string& name) const;
  // Writes `content` to `name`, creating parent directories as needed.
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Writes an executable shell script run.sh with `body` and returns its
  // path, for runs that need a redirection, a time limit or a second
  // program.
  std::string write_script(const std::string& body) const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
