// Runs a program as a child process with given standard input and
// environment, and collects what it wrote and how it ended.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct run_options {
  std::string input;
  // Variables to set (a value) or remove (no value) in the child's
  // environment; everything else is inherited.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  // Send standard output to this file instead of collecting it
  // (for example "/dev/full").
  std::optional<std::string> stdout_file;
  bool close_stdout = false;
  // Limit on the size of files the child writes, with SIGXFSZ ignored so
  // that writes past it fail with EFBIG.
  std::optional<long> file_size_limit;
  std::string working_dir;
  // Command-line arguments after the program's name.
  std::vector<std::string> args;
};

struct run_result {
  std::string out;
  std::string err;
  // The exit status, or 128 plus the signal number if a signal ended it.
  int status = -1;
};

run_result run_program(const std::string& path, const run_options& options = {});

// The same with input only, the common case.
run_result run_program(const std::string& path, const std::string& input);
