// mx2xindy's line and message counters past 2^31, without feeding it
// two billion lines: the run starts with its counters there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "temp_dir.h"

#define main mx2xindy_main
#include "mx2xindy.cc"
#undef main

namespace {

struct run_result {
  std::string err;
  int status = -1;
};

// One run in a child process, from `line` with `messages` already made.
run_result run_counting_from(int64_t line, int64_t messages, const std::string& input) {
  temp_dir dir;
  dir.write("in", input);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(dir.file("in").c_str(), O_RDONLY);
    int err = open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || err < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(127);
    first_line = line;
    errors = messages;
    char name[] = "mx2xindy";
    char* argv[] = {name, nullptr};
    _exit(mx2xindy_main(1, argv));
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return {dir.read("err"), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(Mx2xindyCounters, LineNumbersGoPastTwoToThe31) {
  run_result r = run_counting_from(INT_MAX, 0,
                                   "\n\n<indexentry>a@b@<indexlocation>1</indexlocation></indexentry>");
  EXPECT_EQ(r.err, "line 2147483649: multiple @'s\n");
  EXPECT_EQ(r.status, 1);
}

// A count that wrapped would end the run as if nothing had been said.
TEST(Mx2xindyCounters, MessagesCountPastTwoToThe31) {
  run_result r = run_counting_from(1, INT_MAX, "<indexentry>a@b@<indexlocation>1</indexlocation>");
  EXPECT_EQ(r.err, "line 1: multiple @'s\nline 1: unclosed index entry\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
