// Faults of the environment the programs run in: a library directory or
// table that cannot be used, standard streams that are closed. Each gets
// its one-line message and its exit status, and no table is lost. As root
// every file can be read and written, so the permission cases run only
// for other users; the rest builds its faults from things root cannot
// read through either: a directory where a file belongs, a path through a
// regular file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "library_layout.h"
#include "program_runner.h"
#include "temp_dir.h"
#include "utf8_text.h"

namespace {

const std::string em_dash = "\xe2\x80\x94";
const std::string table = "0x2014\tmdash                    \"---\"\n";

bool running_as_root() { return geteuid() == 0; }

run_result run_in(const std::string& program, const std::string& libdir,
                  const std::string& input = "") {
  run_options options;
  options.env = {{"MXLIBDIR", libdir}};
  options.input = input;
  return run_program(program, options);
}

// Runs `program` from a shell with standard input or output closed.
run_result run_closed(const temp_dir& dir, const std::string& program, const char* redirection,
                      const std::string& libdir) {
  run_options options;
  options.env = {{"MXLIBDIR", libdir}};
  return run_program(dir.write_script("exec " + program + " " + redirection), options);
}

// One character and its macro.
const std::map<std::string, std::string> eacute_only = {
    {"iso8879/isolat1.ent", "<!ENTITY eacute \"&#233;\">\n"},
    {"mxlatex.ent", "<!ENTITY eacute \"\\'{e}\">\n"},
};

struct unusable_table {
  const char* what;
  std::string libdir;  // relative to a scratch directory
  bool needs_non_root;
  const char* failure = "opened";
};

void PrintTo(const unusable_table& c, std::ostream* os) { *os << c.what; }

// One library directory for each way a table can fail, under `scratch`.
void lay_out_unusable_tables(const temp_dir& scratch) {
  scratch.write("plainfile", "not a directory\n");
  scratch.write("lib/mxents.txt", table);
  chmod(scratch.file("lib/mxents.txt").c_str(), 0);
  std::filesystem::create_directories(scratch.file("dirlib/mxents.txt"));
  std::filesystem::create_directories(scratch.file("fifolib"));
  mkfifo(scratch.file("fifolib/mxents.txt").c_str(), 0644);
  std::filesystem::create_directories(scratch.file("devlib"));
  std::filesystem::create_symlink("/dev/zero", scratch.file("devlib/mxents.txt"));
  // Reading another process's memory from offset 0 fails with EIO.
  std::filesystem::create_directories(scratch.file("eiolib"));
  std::filesystem::create_symlink("/proc/self/mem", scratch.file("eiolib/mxents.txt"));
  scratch.write("longlinelib/mxents.txt", table + "0x2015 bar \"" + std::string(1 << 20, 'x') +
                                              "\"\n");
  scratch.write("hugelib/mxents.txt", table);
  std::filesystem::resize_file(scratch.file("hugelib/mxents.txt"), (64 << 20) + 1);
}

class MxrplentUnusableTable : public testing::TestWithParam<unusable_table> {};

// The text is still converted, with the replacement macro, but the run
// fails: its output is not what the table would have given. Nothing
// waits for a writer or reads without end.
TEST_P(MxrplentUnusableTable, ConvertsWithTheReplacementAndFails) {
  const unusable_table& c = GetParam();
  if (c.needs_non_root && running_as_root()) GTEST_SKIP() << "root reads any file";
  temp_dir scratch;
  lay_out_unusable_tables(scratch);
  std::string libdir = scratch.file(c.libdir);
  run_result r = run_in(MXRPLENT_PATH, libdir, "a" + em_dash + "b");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxrplent: File " + libdir + "/mxents.txt couldn't be " + c.failure +
                       "\nmxrplent: Not found: 0x2014 (EM DASH, -:1)\n");
  EXPECT_EQ(r.out, "a\\replacechar b");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MxrplentUnusableTable,
    testing::Values(unusable_table{"MissingDirectory", "missing", false},
                    unusable_table{"DirectoryIsAFile", "plainfile", false},
                    unusable_table{"PathThroughAFile", "plainfile/lib", false},
                    unusable_table{"TableIsADirectory", "dirlib", false},
                    unusable_table{"TableUnreadable", "lib", true},
                    unusable_table{"TableIsAFifo", "fifolib", false},
                    unusable_table{"TableIsADevice", "devlib", false},
                    unusable_table{"ReadError", "eiolib", false, "read"},
                    unusable_table{"LineOverOneMegabyte", "longlinelib", false, "read"},
                    unusable_table{"TableOver64Megabytes", "hugelib", false, "read"}),
    [](const auto& info) { return info.param.what; });

// A table of `lines` lines for the code points from U+20000, with macros
// that name `version`: tables of versions of one length have their lines
// at the same places.
std::string numbered_table(const std::string& version, int lines = 4096) {
  std::string text;
  for (int code = 0x20000; code < 0x20000 + lines; ++code) {
    char line[96];
    std::snprintf(line, sizeof line, "0x%x\tname%-20d\"\\%s{%d}\"\n", code, code, version.c_str(),
                  code);
    text += line;
  }
  return text;
}

// The first, middle and last characters of a numbered table.
std::string first_middle_last(int lines = 4096) {
  return utf8(0x20000) + " " + utf8(0x20000 + lines / 2) + " " + utf8(0x20000 + lines - 1);
}

// Waits until the file at `path` has stood unchanged for longer than
// mxrplent waits for a table to settle before it reads it.
void wait_until_settled(const std::string& path) {
  struct stat status{};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long age = (now.tv_sec - status.st_ctim.tv_sec) * 1'000'000'000LL +
                  (now.tv_nsec - status.st_ctim.tv_nsec);
  const long long settled = 40'000'000;
  if (age < settled) usleep(static_cast<useconds_t>((settled - age) / 1000));
}

// Whether the process waits in a read of a pipe: mxrplent does only once
// it has read its table, when it waits for its input.
bool waits_for_input(pid_t pid) {
  return read_file("/proc/" + std::to_string(pid) + "/wchan").ends_with("pipe_read");
}

// A running mxrplent whose input the test writes when it is ready.
class waiting_mxrplent {
 public:
  explicit waiting_mxrplent(const std::string& libdir) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      setenv("MXLIBDIR", libdir.c_str(), 1);
      execl(MXRPLENT_PATH, MXRPLENT_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }

  pid_t pid() const { return pid_; }

  // Writes `input`, ends it, and gives what the program wrote on both its
  // streams and its exit status.
  std::pair<std::string, int> finish(const std::string& input) {
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] ssize_t written = write(in_, input.data(), input.size());
    signal(SIGPIPE, SIG_DFL);
    close(in_);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = read(out_, buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<size_t>(count));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  }

 private:
  pid_t pid_;
  int in_, out_;
};

struct table_change {
  const char* what;
  // Changes the table at `path`, which holds `table`.
  void (*change)(const std::string& path, const std::string& table);
};

void PrintTo(const table_change& c, std::ostream* os) { *os << c.what; }

class MxrplentTableChangedAfterReading : public testing::TestWithParam<table_change> {};

// The table changed in place once mxrplent has read it, while it waits
// for input: it writes the macros of the table that it read, however the
// file changed.
TEST_P(MxrplentTableChangedAfterReading, WritesTheMacrosOfTheTableItRead) {
  temp_dir lib;
  const std::string table = numbered_table("old");
  lib.write("mxents.txt", table);
  wait_until_settled(lib.file("mxents.txt"));
  waiting_mxrplent run(lib.path());
  for (int tries = 0; tries < 5000 && !waits_for_input(run.pid()); ++tries) usleep(1000);
  GetParam().change(lib.file("mxents.txt"), table);
  auto [output, status] = run.finish(first_middle_last());
  EXPECT_EQ(output, "\\old{131072} \\old{133120} \\old{135167}");
  EXPECT_EQ(status, 0);
}

void write_over(const std::string& path, const std::string& text, int flags) {
  int fd = open(path.c_str(), O_WRONLY | flags);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MxrplentTableChangedAfterReading,
    testing::Values(
        // As cp or cat > do, with another line first: the place of the
        // first name holds another character's macro.
        table_change{"RewrittenInPlace",
                     [](const std::string& path, const std::string& table) {
                       write_over(path, "0x2118\tweierp  \"\\wp\"\n" + table, O_TRUNC);
                     }},
        // The same size, with blanks for the tabs.
        table_change{"RewrittenWithBlanks",
                     [](const std::string& path, const std::string& table) {
                       std::string blanks = table;
                       std::replace(blanks.begin(), blanks.end(), '\t', ' ');
                       write_over(path, blanks, O_TRUNC);
                     }},
        table_change{"CutShort",
                     [](const std::string& path, const std::string&) {
                       ASSERT_EQ(truncate(path.c_str(), 0), 0);
                     }},
        table_change{"Grown",
                     [](const std::string& path, const std::string&) {
                       write_over(path, numbered_table("new") + numbered_table("newer"), 0);
                     }}),
    [](const auto& info) { return info.param.what; });

struct concurrent_change {
  const char* what;
  // Writes `text` over the table that `fd` is open on, in pieces, as a
  // program that writes files does.
  void (*write_version)(int fd, const std::string& text);
  // Whether the second version is the first with more lines after it.
  bool grows = false;
};

void PrintTo(const concurrent_change& c, std::ostream* os) { *os << c.what; }

// Writes `text` at `offset` in pieces of 4 KB.
void write_in_pieces(int fd, const std::string& text, size_t offset = 0) {
  for (size_t at = 0; at < text.size(); at += 4096) {
    size_t piece = std::min<size_t>(4096, text.size() - at);
    if (pwrite(fd, text.data() + at, piece, static_cast<off_t>(offset + at)) !=
        static_cast<ssize_t>(piece))
      std::abort();
  }
}

class MxrplentTableChangedWhileReading : public testing::TestWithParam<concurrent_change> {};

// The table written over with its other version whenever mxrplent opens
// it, while it reads it: each run writes the macros of one version, or
// fails with the message and status 1. The table is large, so that its
// reading takes long enough for the writes to meet it. mxrplent takes a
// file that stood unchanged for 30 ms as written; a writer that stops
// that long inside a version (a loaded machine that runs other things)
// is outside what it can tell, and a run that met one proves nothing.
TEST_P(MxrplentTableChangedWhileReading, WritesOneVersionOrFails) {
  const concurrent_change& c = GetParam();
  const int lines = 24000;
  temp_dir lib;
  const std::string table = lib.file("mxents.txt");
  const std::string versions[] = {
      numbered_table("one", lines),
      c.grows ? numbered_table("one", lines) + numbered_table("two", lines)
              : numbered_table("two", lines)};
  run_result expected[2];
  for (int v = 0; v < 2; ++v) {
    lib.write("mxents.txt", versions[v]);
    expected[v] = run_in(MXRPLENT_PATH, lib.path(), first_middle_last(lines));
    ASSERT_EQ(expected[v].status, 0) << expected[v].err;
  }
  int fd = open(table.c_str(), O_WRONLY);
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(watch, table.c_str(), IN_OPEN), 0);
  std::atomic<bool> done = false;
  std::atomic<bool> slow_write = false;
  std::thread writer([&] {
    char event[sizeof(inotify_event) + 256];
    for (int v = 0; read(watch, event, sizeof event) > 0 && !done; v ^= 1) {
      auto start = std::chrono::steady_clock::now();
      c.write_version(fd, versions[v]);
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(25))
        slow_write = true;
    }
  });
  int unproven = 0;
  for (int round = 0; round < 8; ++round) {
    wait_until_settled(table);
    slow_write = false;
    run_result r = run_in(MXRPLENT_PATH, lib.path(), first_middle_last(lines));
    bool as_one = r.out == expected[0].out && r.err == expected[0].err && r.status == 0;
    bool as_two = r.out == expected[1].out && r.err == expected[1].err && r.status == 0;
    bool refused = r.status == 1 &&
                   r.err.starts_with("mxrplent: File " + table + " changed while it was read\n");
    if (!(as_one || as_two || refused) && slow_write) {
      ++unproven;
      continue;
    }
    EXPECT_TRUE(as_one || as_two || refused) << r.status << "\n" << r.out << "\n" << r.err;
  }
  if (unproven > 0)
    std::printf("%d of 8 rounds met a writer that stopped for 25 ms or more: not counted\n", unproven);
  done = true;
  close(open(table.c_str(), O_RDONLY));
  writer.join();
  close(watch);
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MxrplentTableChangedWhileReading,
    testing::Values(
        // As cp or cat > do.
        concurrent_change{"Rewritten",
                          [](int fd, const std::string& text) {
                            if (ftruncate(fd, 0) != 0) std::abort();
                            write_in_pieces(fd, text);
                          }},
        // Without a change of size: only the file's times tell.
        concurrent_change{"Overwritten",
                          [](int fd, const std::string& text) { write_in_pieces(fd, text); }},
        concurrent_change{"GrownAndCutBack",
                          [](int fd, const std::string& text) {
                            write_in_pieces(fd, text.substr(text.size() / 2), text.size() / 2);
                            if (ftruncate(fd, static_cast<off_t>(text.size())) != 0) std::abort();
                          },
                          true}),
    [](const auto& info) { return info.param.what; });

// A library directory that is a regular file: every entity file and the
// table fail to open, the file stays as it was, and the run fails.
TEST(MxcrentUnusableDirectory, RegularFileInPlaceOfTheDirectory) {
  temp_dir scratch;
  const std::string content = "0x41\tA                        \"A\"\n";
  scratch.write("lib", content);
  run_result r = run_in(MXCRENT_PATH, scratch.file("lib"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: library directory " + scratch.file("lib") + ": Not a directory\n");
  EXPECT_EQ(scratch.read("lib"), content);
}

TEST(MxcrentUnusableDirectory, ReadOnlyDirectoryKeepsTheOldTable) {
  if (running_as_root()) GTEST_SKIP() << "root writes into any directory";
  temp_dir lib;
  lay_out_library(lib, eacute_only);
  const std::string old_table = "0x41\tA                        \"A\"\n";
  lib.write("mxents.txt", old_table);
  chmod(lib.path().c_str(), 0555);
  run_result r = run_in(MXCRENT_PATH, lib.path());
  chmod(lib.path().c_str(), 0755);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: File " + lib.path() + "/mxents.txt couldn't be opened\n");
  EXPECT_EQ(lib.read("mxents.txt"), old_table);
}

// With standard output closed, the first file mxcrent opens takes its
// descriptor; the table must still be whole.
TEST(ClosedStreams, MxcrentNeedsNoStandardOutput) {
  temp_dir lib;
  lay_out_library(lib, eacute_only);
  run_result r = run_closed(lib, MXCRENT_PATH, ">&-", lib.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lib.read("mxents.txt"), "0xe9\teacute                   \"\\'{e}\"\n");
}

TEST(ClosedStreams, ClosedStandardInputIsAReadError) {
  temp_dir lib;
  lib.write("mxents.txt", table);
  struct closed_case {
    std::string program;
    int status;
    std::string err;
  };
  const std::vector<closed_case> cases = {
      {MXRPLENT_PATH, 1, "mxrplent: read error: Bad file descriptor\n"},
      {REFSCRUB_PATH, 2, "input in flex scanner failed\n"},
      {MX2XINDY_PATH, 2, "input in flex scanner failed\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_closed(lib, c.program, "<&-", lib.path());
    EXPECT_EQ(r.status, c.status) << c.program;
    EXPECT_EQ(r.err, c.err) << c.program;
  }
}

}  // namespace
