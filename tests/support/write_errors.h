// Standard output that cannot be written, as the table of cases that the
// program tests share.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"

struct write_error_case {
  const char* what;
  run_options options;
  std::string reason;  // the system's words, after "PROGRAM: write error: "
};

// Standard output sent to `file`: "/dev/full", or a file that a size
// limit stops.
inline run_options writing_to(const std::string& file, const std::string& input) {
  run_options options;
  options.input = input;
  options.stdout_file = file;
  return options;
}

inline run_options with_stdout_closed(const std::string& input) {
  run_options options;
  options.input = input;
  options.close_stdout = true;
  return options;
}

// A full device and a closed descriptor, each with a short input and with
// a long one whose output outgrows any buffer. A test adds its program's
// environment to the options, and cases of its own.
inline std::vector<write_error_case> write_error_cases(const std::string& short_input,
                                                       const std::string& long_input) {
  return {
      {"full device", writing_to("/dev/full", short_input), "No space left on device"},
      {"full device, long input", writing_to("/dev/full", long_input), "No space left on device"},
      {"closed", with_stdout_closed(short_input), "Bad file descriptor"},
      {"closed, long input", with_stdout_closed(long_input), "Bad file descriptor"},
  };
}
