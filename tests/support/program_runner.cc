/*
 * Runs a program through fork and execve with its standard descriptors on pipes, then feeds and
 * drains those pipes until all are closed. The parent builds the environment before forking; the
 * child wires its descriptors, applies limits and directory, and execs. Only after the pipes are
 * finished does the parent wait for the child and turn its wait status into one number. A setup
 * failure in the child shows up as status 127, with a message on standard error once that is
 * wired.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

std::vector<std::string> child_environment(const run_options& options) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    // Only the first '=' separates, so "A=b=c" has the key "A".
    std::string key = text.substr(0, text.find('='));
    bool overridden = false;
    for (const auto& [name, value] : options.env)
      if (name == key) overridden = true;
    if (!overridden) result.push_back(text);
  }
  // A name without a value was dropped above and is not added back, which removes it.
  for (const auto& [name, value] : options.env)
    if (value) result.push_back(name + "=" + *value);
  return result;
}

[[noreturn]] void fail_in_child(const char* what) {
  std::fprintf(stderr, "program_runner: %s: %s\n", what, std::strerror(errno));
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be flushed twice.
  _exit(127);
}

// In the child, after fork: wire the descriptors and exec.
[[noreturn]] void exec_child(const std::string& path, const run_options& options,
                             int in_fd, int out_fd, int err_fd,
                             std::vector<std::string>& env_text) {
  if (dup2(in_fd, 0) < 0 || dup2(err_fd, 2) < 0) fail_in_child("dup2");
  // Standard error is already wired, so a failure from here on reaches the caller's `err`.
  if (options.close_stdout) {
    close(1);
  } else if (options.stdout_file) {
    int fd = open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0) fail_in_child("stdout file");
    close(fd);
  } else if (dup2(out_fd, 1) < 0) {
    fail_in_child("dup2");
  }
  if (options.file_size_limit) {
    // An ignored signal stays ignored across execve, so the program itself sees the failed write.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                 static_cast<rlim_t>(*options.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail_in_child("setrlimit");
  }
  // This comes after opening the output file: a relative `stdout_file` is resolved in the parent's
  // directory, but a relative program path in `working_dir`.
  if (!options.working_dir.empty() && chdir(options.working_dir.c_str()) != 0)
    fail_in_child("chdir");
  for (int fd = 3; fd < 256; ++fd) close(fd);
  std::vector<char*> env;
  for (auto& text : env_text) env.push_back(text.data());
  env.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execve(path.c_str(), argv.data(), env.data());
  fail_in_child("execve");
}

// Feeds the input and drains both output pipes at once, so that neither
// side can block the other.
void pump(const std::string& input, int in_fd, int out_fd, int err_fd,
          run_result& result) {
  size_t written = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // Without this, a write larger than the pipe's room would block here while the child blocks on
    // its own full output pipe.
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  char buffer[65536];
  while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
    // poll skips negative descriptors and leaves their revents at 0, so -1 marks a finished
    // stream.
    pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    if (in_fd >= 0 && fds[0].revents) {
      ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += n;
      // Other errors, such as EPIPE when the child stopped reading, count as all input written, so
      // the pipe is closed and the loop can end.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    int* readers[2] = {&out_fd, &err_fd};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      if (*readers[i] < 0 || !fds[i + 1].revents) continue;
      ssize_t n = read(*readers[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, n);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Zero bytes means every write end is closed.
        close(*readers[i]);
        *readers[i] = -1;
      }
    }
  }
}

}  // namespace

run_result run_program(const std::string& path, const run_options& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::vector<std::string> env_text = child_environment(options);
  // The child must not die of a write to a closed input pipe of ours,
  // nor must we when it exits before reading everything.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The ignored disposition would survive execve, so the default is restored for the program.
    signal(SIGPIPE, SIG_DFL);
    exec_child(path, options, in_pipe[0], out_pipe[1], err_pipe[1], env_text);
  }
  // The parent must drop its copies of the child's ends: an open write end here would keep pump
  // from ever seeing end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  run_result result;
  pump(options.input, in_pipe[1], out_pipe[0], err_pipe[0], result);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 137.
  if (WIFEXITED(wait_status))
    result.status = WEXITSTATUS(wait_status);
  else if (WIFSIGNALED(wait_status))
    result.status = 128 + WTERMSIG(wait_status);
  return result;
}

run_result run_program(const std::string& path, const std::string& input) {
  run_options options;
  options.input = input;
  return run_program(path, options);
}
