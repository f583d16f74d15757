// Faults of the environment the programs run in: a library directory or
// table that cannot be used, standard streams that are closed. Each gets
// its one-line message and its exit status, and no table is lost. As root
// every file can be read and written, so the permission cases run only
// for other users; the rest builds its faults from things root cannot
// read through either: a directory where a file belongs, a path through a
// regular file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library_layout.h"
#include "program_runner.h"
#include "temp_dir.h"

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

bool maps_file(pid_t pid, const std::string& path) {
  std::string maps = read_file("/proc/" + std::to_string(pid) + "/maps");
  return maps.find(path) != std::string::npos;
}

// Whether the process sleeps: mxrplent does only while it waits for input.
bool sleeps(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t name_end = stat.rfind(") ");
  return name_end != std::string::npos && stat.compare(name_end + 2, 1, "S") == 0;
}

// The table cut short while mxrplent runs, after it has taken the table
// in and before it needs the macro at the table's end: the run ends with
// the read error, not with SIGBUS.
TEST(MxrplentTableCutShort, EndsWithTheReadErrorMessage) {
  temp_dir lib;
  std::string long_table;
  for (int code = 0x2000; code < 0x3000; ++code) {
    char line[64];
    std::snprintf(line, sizeof line, "0x%x\tname%-20d\"\\macro{%d}\"\n", code, code, code);
    long_table += line;
  }
  lib.write("mxents.txt", long_table);
  int in[2], err[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(in[0], 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(in[1]);
    close(err[0]);
    setenv("MXLIBDIR", lib.path().c_str(), 1);
    execl(MXRPLENT_PATH, MXRPLENT_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(err[1]);
  // Mapped, and its lines looked over: it waits for input.
  for (int tries = 0; tries < 5000 && !(maps_file(pid, lib.file("mxents.txt")) && sleeps(pid));
       ++tries)
    usleep(1000);
  ASSERT_EQ(truncate(lib.file("mxents.txt").c_str(), 0), 0);
  const std::string last_character = "\xe2\xbf\xbf";  // U+2FFF
  // Cut short while it still looks the lines over, it ends before it
  // reads, with the same message: writing to it then must not end the test.
  signal(SIGPIPE, SIG_IGN);
  ssize_t written = write(in[1], last_character.data(), last_character.size());
  int write_error = errno;
  signal(SIGPIPE, SIG_DFL);
  EXPECT_TRUE(written == static_cast<ssize_t>(last_character.size()) ||
              (written < 0 && write_error == EPIPE))
      << std::strerror(write_error);
  close(in[1]);
  std::string messages;
  char buffer[4096];
  for (ssize_t count; (count = read(err[0], buffer, sizeof buffer)) > 0;)
    messages.append(buffer, static_cast<size_t>(count));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(messages, "mxrplent: File " + lib.file("mxents.txt") + " couldn't be read\n");
}

// A library directory that is a regular file: every entity file and the
// table fail to open, the file stays as it was, and the run fails.
TEST(MxcrentUnusableDirectory, RegularFileInPlaceOfTheDirectory) {
  temp_dir scratch;
  const std::string content = "0x41\tA                        \"A\"\n";
  scratch.write("lib", content);
  run_result r = run_in(MXCRENT_PATH, scratch.file("lib"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("mxcrent: File " + scratch.file("lib") +
                              "/mxents.txt couldn't be opened\n"))
      << r.err;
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
