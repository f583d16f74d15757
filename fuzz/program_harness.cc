/*
 * Runs a program's main again and again inside one process, with descriptors 0 to 2 pointed at
 * memory files that are made once and reused. prepare empties and fills them, main runs until it
 * returns or its exit call is thrown back as program_exit, and then the output is flushed, the
 * program reset and the descriptors restored before the results are read.
 */
#include "program_harness.h"

#include <sanitizer/common_interface_defs.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct program_exit {
  int status;
};

bool in_program = false;

struct descriptors {
  int in = memfd_create("stdin", 0);
  int out = memfd_create("stdout", 0);
  int err = memfd_create("stderr", 0);
  int saved_out = dup(1);
  int saved_err = dup(2);

  descriptors() {
    if (in < 0 || out < 0 || err < 0 || saved_out < 0 || saved_err < 0) std::abort();
    // Sanitizer reports must reach the real standard error.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(dup(2))));
  }
};

descriptors& fds() {
  static descriptors d;
  return d;
}

// Truncating leaves the offset where it was, so without the seek the next write would begin after
// a gap of zero bytes.
void rewind_empty(int fd) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

void redirect(int from, int to) {
  if (dup2(from, to) < 0) std::abort();
}

std::string contents(int fd) {
  std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  return text;
}

void prepare(std::string_view input) {
  descriptors& d = fds();
  rewind_empty(d.in);
  if (write(d.in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  // Descriptor 0 will share this offset, which the write left at the end; main would otherwise
  // read end of file at once.
  if (lseek(d.in, 0, SEEK_SET) != 0) std::abort();
  rewind_empty(d.out);
  rewind_empty(d.err);
  redirect(d.in, 0);
  redirect(d.out, 1);
  redirect(d.err, 2);
  // A fresh process has no buffered input and no end-of-file seen.
  __fpurge(stdin);
  clearerr(stdin);
  clearerr(stdout);
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

// Reached through the linker's --wrap=exit. The throw unwinds main's frames, but atexit handlers
// and static destructors do not run.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (in_program) throw program_exit{status};
  __real_exit(status);
}

namespace {

int (*main_with_arguments)(int, char**) = nullptr;
const char* program_name_argument = nullptr;

int call_with_name() {
  char* argv[] = {const_cast<char*>(program_name_argument), nullptr};
  return main_with_arguments(1, argv);
}

}  // namespace

program_run run_as_process(std::string_view input, int (*program_main)(int, char**),
                           const char* name, void (*reset)()) {
  main_with_arguments = program_main;
  program_name_argument = name;
  return run_as_process(input, call_with_name, reset);
}

program_run run_as_process(std::string_view input, int (*program_main)(), void (*reset)()) {
  prepare(input);
  program_run run;
  in_program = true;
  try {
    run.status = program_main();
  } catch (const program_exit& e) {
    run.status = e.status;
  }
  in_program = false;
  // What exit() does for a real process: the buffered output goes out.
  std::fflush(stdout);
  // Both flushes must come before the redirects below, or buffered text would land on the real
  // output.
  std::fflush(stderr);
  reset();
  descriptors& d = fds();
  redirect(d.saved_out, 1);
  redirect(d.saved_err, 2);
  run.out = contents(d.out);
  run.err = contents(d.err);
  return run;
}
