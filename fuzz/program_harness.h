// Runs a program's main() inside the fuzzer as if it were a fresh process:
// standard input, output and error are files of their own for the run,
// and exit() ends the run instead of the fuzzer.
#pragma once

#include <string>
#include <string_view>

struct program_run {
  std::string out;
  std::string err;
  int status = -1;
};

// Feeds `input` on descriptor 0, collects descriptors 1 and 2, and gives
// the status that main returned or passed to exit(). `reset` runs after
// main, to clear what the program keeps between runs.
program_run run_as_process(std::string_view input, int (*program_main)(), void (*reset)());

// The same for a main that takes arguments: it is given its name alone.
program_run run_as_process(std::string_view input, int (*program_main)(int, char**),
                           const char* name, void (*reset)());
