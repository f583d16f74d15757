// bench-measure: runs commands alternately and reports medians.
//
//   bench-measure RUNS WARMUP NAME INPUT PROGRAM [ARG...] ";;" NAME INPUT ...
//
// Each round runs every command once, in the order given; the first WARMUP
// rounds are not counted. A command runs with INPUT as its standard input
// ("-" keeps this program's own, for one command streamed from a pipe),
// standard output and error on /dev/null, and the environment of this
// program. For each command one line is printed:
//
//   NAME  median-wall-seconds  median-cpu-seconds  peak-rss-kB  exit-status
//
// separated by tabs; the peak resident set is the largest of the counted
// runs, as getrusage reports it for the child, and the exit status is that
// of the last run (or 128 plus the signal number).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct command {
  std::string name;
  std::string input;
  std::vector<char*> argv;
  std::vector<double> wall;
  std::vector<double> cpu;
  long peak_rss_kb = 0;
  int status = 0;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bench-measure: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

void run_once(command& c, bool counted) {
  int input = STDIN_FILENO;
  if (c.input != "-") {
    input = open(c.input.c_str(), O_RDONLY);
    if (input < 0) fail(c.input.c_str());
  }
  double start = now();
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(input, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(c.argv[0], c.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) fail("wait4");
  double wall = now() - start;
  if (input != STDIN_FILENO) close(input);
  c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!counted) return;
  c.wall.push_back(wall);
  c.cpu.push_back(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  c.peak_rss_kb = std::max(c.peak_rss_kb, usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: bench-measure RUNS WARMUP NAME INPUT PROGRAM [ARG...] [;; ...]\n", stderr);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  int warmup = std::atoi(argv[2]);
  std::vector<command> commands;
  for (int i = 3; i < argc;) {
    if (argc - i < 3) {
      std::fputs("bench-measure: a command needs a name, an input and a program\n", stderr);
      return 2;
    }
    command c;
    c.name = argv[i++];
    c.input = argv[i++];
    while (i < argc && std::strcmp(argv[i], ";;") != 0) c.argv.push_back(argv[i++]);
    c.argv.push_back(nullptr);
    if (i < argc) ++i;
    commands.push_back(std::move(c));
  }
  for (int round = 0; round < warmup + runs; ++round) {
    for (command& c : commands) run_once(c, round >= warmup);
  }
  for (const command& c : commands) {
    std::printf("%s\t%.6f\t%.6f\t%ld\t%d\n", c.name.c_str(), median(c.wall), median(c.cpu),
                c.peak_rss_kb, c.status);
  }
  return 0;
}
