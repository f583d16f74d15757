// mxcrent as a user runs it: a library directory through MXLIBDIR, the
// messages on standard error, the exit status and the bytes of the table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "entity_file_list.h"
#include "library_layout.h"
#include "program_runner.h"
#include "temp_dir.h"

namespace {

// Runs the real mxcrent on scratch library directories and checks the exit status, the exact text
// on standard error and the bytes, mode and owner of mxents.txt. Most tests fill a temp_dir, often
// through lay_out_library with a few files given content, then start the program through a
// run_mxcrent helper that may add a umask or a timeout. The messages expected for absent inputs
// are built from entity_files in its order, so the order of the reports is fixed too. A
// parameterized test breaks one input at a time, and the last test checks the library figures.
std::string missing_messages(const std::string& prefix) {
  std::string text;
  for (const char* file : entity_files)
    text += "mxcrent: File " + prefix + file + " couldn't be opened\n";
  return text;
}

run_result run_mxcrent(const std::string& libdir, const std::string& working_dir = "") {
  run_options options;
  options.env = {{"MXLIBDIR", libdir}};
  options.working_dir = working_dir;
  return run_program(MXCRENT_PATH, options);
}

TEST(Mxcrent, JoinsTheFilesInTheirOrder) {
  temp_dir lib;
  // The entries are picked to clash: rarr has two code points, Aacute and aacute share U+00C1,
  // mdash and emdash share U+2014, hellip has no macro and orphan has no code point.
  lay_out_library(lib, {
      {"iso8879/isoamsr.ent", "<!ENTITY rarr \"&#x2192;\" ><!-- arrow -->\n"
                              "<!ENTITY Aacute \"&#x00C1;\">\n"},
      {"iso9573-13/isoamsr.ent", "<!ENTITY rarr \"&#x21D2;\">\n"
                                 "<!ENTITY aacute \"&#x00C1;\">\n"},
      {"html/lat1.ent", "<!ENTITY eacute \"&#233;\">\n<!ENTITY hellip \"&#8230;\">\n"},
      {"iso8879/isopub.ent", "<!ENTITY % ISOpub PUBLIC \"x\">\n<!ENTITY mdash \"&#x2014;\">\n"
                             "<!ENTITY emdash \"&#x2014;\">\n"},
      {"mxlatex.ent", "<!ENTITY rarr \"$\\rightarrow${}\">\n"
                      "<!ENTITY aacute \"\\'{A}\">\n"
                      "<!ENTITY eacute \"\\'{e}\">\n"
                      "<!ENTITY mdash \"---\">\n<!ENTITY emdash \"\\textemdash{}\">\n"
                      "<!ENTITY orphan \"\\orphan\">\n"
                      "<!ENTITY uc--x1D504 \"\\mathfrak{A}\">\n"},
  });
  write_file(lib.file("mxents.txt"), "old table\n");
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // The first code point wins: 0x2192 is 8594 and 0x21D2 is 8658, so the later file only causes a
  // message. Of two macros for one code point, the one named first in the message reaches the
  // table.
  EXPECT_EQ(r.err,
            "mxcrent: Entity \"rarr\" with unicode 8594 is assigned unicode 8658\n"
            "mxcrent: Entity \"emdash\" with LaTeX macro \"\\textemdash{}\" is assigned "
            "LaTeX macro \"---\"\n");
  // Rows ascend by code point, and a wider gap gets more blank lines: one for the 40 between 0xc1
  // and 0xe9, two for the 382 between 0x2014 and 0x2192. Where two names share a code point, the
  // row has the one that sorts first by bytes, here Aacute and emdash. Its macro may come from the
  // other name, as \'{A} does from aacute. hellip and orphan lack half of what a row needs and get
  // none.
  EXPECT_EQ(lib.read("mxents.txt"),
            "0xc1\tAacute                   \"\\'{A}\"\n"
            "\n"
            "0xe9\teacute                   \"\\'{e}\"\n"
            "\n\n\n"
            "0x2014\temdash                   \"\\textemdash{}\"\n"
            "\n\n"
            "0x2192\trarr                     \"$\\rightarrow${}\"\n"
            "\n\n\n"
            "0x1d504\tuc--x1D504               \"\\mathfrak{A}\"\n");
}

// A new library directory is brought up step by step: with no table yet,
// what could be read is written, and the run still fails.
TEST(Mxcrent, ReportsEveryMissingFileInOrderAndWritesAFirstTable) {
  temp_dir lib;
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, missing_messages(lib.path() + "/"));
  EXPECT_EQ(lib.read("mxents.txt"), "");
}

TEST(Mxcrent, JoinsTheLibraryDirectoryAsWritten) {
  struct prefix_case {
    std::string libdir;     // relative to the scratch directory's parent
    std::string in_message;
  };
  temp_dir scratch;
  std::filesystem::create_directory(scratch.file("lib"));
  // A slash is added only when the directory does not already end in one, and a double slash stays
  // double, so the messages show the path as the user gave it.
  const prefix_case cases[] = {
      {scratch.path() + "/lib", scratch.path() + "/lib/"},
      {scratch.path() + "/lib/", scratch.path() + "/lib/"},
      {scratch.path() + "/lib//", scratch.path() + "/lib//"},
      {"lib", "lib/"},
  };
  for (const auto& c : cases) {
    run_result r = run_mxcrent(c.libdir, scratch.path());
    EXPECT_EQ(r.status, 1) << c.libdir;
    EXPECT_EQ(r.err, missing_messages(c.in_message)) << c.libdir;
    EXPECT_TRUE(scratch.exists("lib/mxents.txt")) << c.libdir;
    // Without this the next case would find a table, which brings an extra message after failed
    // inputs and would satisfy the existence check by itself.
    std::filesystem::remove(scratch.file("lib/mxents.txt"));
  }
}

TEST(Mxcrent, UnsetOrEmptyLibraryDirectoryMeansTheDefault) {
  const std::string default_dir = MXFILTERS_FULL_LIBRARY_DIR;
  if (std::filesystem::exists(default_dir)) GTEST_SKIP() << "an installed library is there";
  for (bool unset : {true, false}) {
    run_options options;
    options.env = {{"MXLIBDIR", unset ? std::nullopt : std::optional<std::string>("")}};
    run_result r = run_program(MXCRENT_PATH, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("mxcrent: library directory " + default_dir +
                                  ": No such file or directory\n"))
        << r.err;
  }
}

// A wrong MXLIBDIR is one line, not one for each of the 38 files, and
// nothing is written.
TEST(Mxcrent, MissingLibraryDirectoryIsReportedOnce) {
  temp_dir scratch;
  scratch.write("plainfile", "");
  const std::pair<std::string, std::string> cases[] = {
      {scratch.file("missing"), "No such file or directory"},
      {scratch.file("plainfile"), "Not a directory"},
      {scratch.file("plainfile/sub"), "Not a directory"},
  };
  for (const auto& [libdir, reason] : cases) {
    for (bool quiet : {false, true}) {
      run_options options;
      options.env = {{"MXLIBDIR", libdir}};
      if (quiet) options.args = {"--quiet"};
      run_result r = run_program(MXCRENT_PATH, options);
      EXPECT_EQ(r.status, 1) << libdir;
      EXPECT_EQ(r.err, "mxcrent: library directory " + libdir + ": " + reason + "\n");
    }
  }
  EXPECT_EQ(scratch.read("plainfile"), "");
}

// -q drops the warnings about conflicting declarations and keeps every
// error, with the same table and status as without it.
TEST(Mxcrent, QuietKeepsErrorsAndDropsWarnings) {
  for (bool with_error : {false, true}) {
    SCOPED_TRACE(with_error ? "a set missing" : "all sets there");
    temp_dir lib;
    lay_out_library(lib, {{"iso8879/isogrk1.ent", "<!ENTITY phi \"&#x3D5;\">\n"},
                          {"html/symbol.ent", "<!ENTITY phi \"&#x3C6;\">\n"},
                          {"mxlatex.ent", "<!ENTITY phi \"\\phi\">\n<!ENTITY phi \"\\varphi\">\n"}});
    if (with_error) std::filesystem::remove(lib.file("html/lat1.ent"));
    const std::string error =
        with_error ? "mxcrent: File " + lib.file("html/lat1.ent") + " couldn't be opened\n" : "";
    // Without a table, even a run with an error writes one.
    for (const char* option : {"-q", "--quiet", "--qui"}) {
      std::filesystem::remove(lib.file("mxents.txt"));
      run_options options;
      options.env = {{"MXLIBDIR", lib.path()}};
      options.args = {option};
      run_result r = run_program(MXCRENT_PATH, options);
      EXPECT_EQ(r.status, with_error ? 1 : 0) << option;
      EXPECT_EQ(r.err, error) << option;
      EXPECT_EQ(lib.read("mxents.txt"), "0x3d5\tphi                      \"\\phi\"\n") << option;
    }
    std::filesystem::remove(lib.file("mxents.txt"));
    run_result loud = run_mxcrent(lib.path());
    EXPECT_EQ(loud.err, error +
                            "mxcrent: Entity \"phi\" with unicode 981 is assigned unicode 966\n"
                            "mxcrent: Entity \"phi\" with LaTeX macro \"\\phi\" is assigned LaTeX "
                            "macro \"\\varphi\"\n");
  }
}

// A library whose table comes to more than 4 KB, beside an old table.
const std::string old_table = "0x41\tA                        \"A\"\n";

void lay_out_library_over_4k(temp_dir& lib) {
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += "<!ENTITY uc--" + std::to_string(0x4e00 + i) + " \"\\cjk{" + std::to_string(i) +
           "}\">\n";
  lay_out_library(lib, {{"mxlatex.ent", big}});
}

// The run fails with the write's message, the old table stays as it was,
// and no temporary file is left.
void expect_write_failed_and_old_table_kept(temp_dir& lib, const run_result& r) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: File " + lib.path() + "/mxents.txt couldn't be written\n");
  EXPECT_EQ(lib.read("mxents.txt"), old_table);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(lib.path()),
                          std::filesystem::directory_iterator()),
            6) << "no temporary file is left behind";
}

TEST(Mxcrent, TableThatCannotBeWrittenLeavesTheOldOneIntact) {
  temp_dir lib;
  lay_out_library_over_4k(lib);
  lib.write("mxents.txt", old_table);
  run_options options;
  options.env = {{"MXLIBDIR", lib.path()}};
  options.file_size_limit = 4096;
  run_result r = run_program(MXCRENT_PATH, options);
  expect_write_failed_and_old_table_kept(lib, r);
}

// The reproducer: a shell's `ulimit -f`, with SIGXFSZ at its default
// action, which would kill the run and leave the temporary file.
TEST(Mxcrent, FileSizeLimitIsAWriteErrorAndLeavesNothing) {
  temp_dir lib, scripts;
  lay_out_library_over_4k(lib);
  lib.write("mxents.txt", old_table);
  run_options options;
  options.env = {{"MXLIBDIR", lib.path()}};
  run_result r = run_program(
      scripts.write_script(std::string("trap - XFSZ; ulimit -f 4; exec ") + MXCRENT_PATH),
      options);
  expect_write_failed_and_old_table_kept(lib, r);
}

std::vector<std::string> temp_files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("mxents.txt.mxcrent-tmp-")) names.push_back(name);
  }
  return names;
}

// The reproducer: SIGKILL while the table is being written leaves the
// temporary file; the next run removes it, and only it.
TEST(Mxcrent, NextRunRemovesWhatAKilledRunLeft) {
  temp_dir lib;
  std::string big;
  for (int i = 0; i < 300000; ++i)
    big += "<!ENTITY uc--" + std::to_string(0x10000 + i) + " \"\\x{" + std::to_string(i) +
           "}\">\n";
  lay_out_library(lib, {{"mxlatex.ent", big}});
  const std::string mxlibdir = "MXLIBDIR=" + lib.path();
  char* const argv[] = {const_cast<char*>(MXCRENT_PATH), nullptr};
  char* const envp[] = {const_cast<char*>(mxlibdir.c_str()), nullptr};
  bool left_one = false;
  for (int attempt = 0; attempt < 5 && !left_one; ++attempt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execve(MXCRENT_PATH, argv, envp);
      _exit(127);
    }
    int status = 0;
    while (temp_files_in(lib.path()).empty() && waitpid(pid, &status, WNOHANG) == 0)
      usleep(200);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    left_one = !temp_files_in(lib.path()).empty();
  }
  ASSERT_TRUE(left_one) << "no run was caught while writing";

  // Look-alikes that are not mxcrent's own stay: other names, a link.
  const char* const kept[] = {"mxents.txt.backup", "mxents.txt.mxcrent-tmp-1234567",
                              "mxents.txt.mxcrent-tmp-abc", "mxents.txt.XXXXXX",
                              "other.txt.mxcrent-tmp-abcdef"};
  for (const char* name : kept) lib.write(name, "keep\n");
  lib.write("target", "keep\n");
  ASSERT_EQ(symlink("target", lib.file("mxents.txt.mxcrent-tmp-link00").c_str()), 0);

  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> left = temp_files_in(lib.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"mxents.txt.mxcrent-tmp-1234567",
                                            "mxents.txt.mxcrent-tmp-abc",
                                            "mxents.txt.mxcrent-tmp-link00"}));
  for (const char* name : kept) EXPECT_EQ(lib.read(name), "keep\n") << name;
  EXPECT_TRUE(lib.read("mxents.txt").starts_with("0x10000\t"));
}

// A run still writing holds its file locked: a run beside it leaves it.
TEST(Mxcrent, TemporaryFileOfALivingRunStays) {
  temp_dir lib;
  lay_out_library(lib);
  const std::string name = "mxents.txt.mxcrent-tmp-live00";
  lib.write(name, "partial");
  int fd = open(lib.file(name).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  run_result r = run_mxcrent(lib.path());
  close(fd);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lib.read(name), "partial");
}

TEST(Mxcrent, RenameFailureIsAWriteError) {
  temp_dir lib;
  lay_out_library(lib);
  // A file cannot be renamed over a directory. The inputs are all in place, so putting the table
  // under its name is what fails.
  std::filesystem::create_directories(lib.file("mxents.txt/keep"));
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mxcrent: File " + lib.path() + "/mxents.txt couldn't be written\n");
  EXPECT_TRUE(lib.exists("mxents.txt/keep"));
}

// Includes the setuid, setgid and sticky bits, so a test can see that setuid is dropped. A failed
// stat gives 0, which none of the expected modes equals, so a missing table fails the comparison.
mode_t mode_of(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Runs mxcrent under `mask`, the umask of whoever runs it.
run_result run_mxcrent_with_umask(const std::string& libdir, mode_t mask) {
  // The umask belongs to the whole process and is inherited by the child. It is put back right
  // after the run, or later scratch files would be created under it.
  mode_t saved = umask(mask);
  run_result r = run_mxcrent(libdir);
  umask(saved);
  return r;
}

// A replaced table keeps the mode of the old one, whatever the umask of
// the run (sudo with umask 077 must not lock out the other users); a first
// table is created as the umask says.
TEST(Mxcrent, TableKeepsTheModeOfTheOneItReplaces) {
  struct mode_case {
    mode_t umask;
    std::optional<mode_t> old_mode;
    mode_t expected;
  };
  // A first table gets 0666 less the umask, so 077 leaves 0600 and 022 leaves 0644. A replaced one
  // keeps the old permission bits but not setuid, so 04755 becomes 0755.
  const mode_case cases[] = {
      {077, 0644, 0644}, {022, 0600, 0600}, {0, 04755, 0755},
      {077, std::nullopt, 0600}, {022, std::nullopt, 0644},
  };
  for (const auto& c : cases) {
    temp_dir lib;
    lay_out_library(lib);
    if (c.old_mode) {
      lib.write("mxents.txt", "old\n");
      chmod(lib.file("mxents.txt").c_str(), *c.old_mode);
    }
    run_result r = run_mxcrent_with_umask(lib.path(), c.umask);
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << ", old mode "
                                    << (c.old_mode ? *c.old_mode : 0));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lib.read("mxents.txt"), "");
    EXPECT_EQ(mode_of(lib.file("mxents.txt")), c.expected);
  }
}

TEST(Mxcrent, RootKeepsTheOwnerAndGroupOfTheOldTable) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  temp_dir lib;
  lay_out_library(lib);
  lib.write("mxents.txt", "old\n");
  ASSERT_EQ(chown(lib.file("mxents.txt").c_str(), 4321, 8765), 0);
  chmod(lib.file("mxents.txt").c_str(), 0640);
  // Under umask 077 a newly created file could not have mode 0640, so the group's read bit has to
  // come from the old table.
  run_result r = run_mxcrent_with_umask(lib.path(), 077);
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info{};
  ASSERT_EQ(stat(lib.file("mxents.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Runs mxcrent from a shell that gives up after a while, so that a run
// that waits forever fails instead of hanging the test.
run_result run_mxcrent_with_timeout(const std::string& libdir) {
  temp_dir scripts;
  run_options options;
  options.env = {{"MXLIBDIR", libdir}};
  // exec puts timeout in the place of the shell. When time runs out, timeout exits with 124 and
  // not with the expected 1, so a hang shows up as a wrong status.
  return run_program(scripts.write_script(std::string("exec timeout 20 ") + MXCRENT_PATH), options);
}

struct failed_input {
  const char* what;
  const char* file;
  // Puts something unusable at the file's path; false where the system
  // offers no way to.
  bool (*make)(const std::string& path);
  const char* message;  // after "mxcrent: File PATH"
};

void PrintTo(const failed_input& c, std::ostream* os) { *os << c.what; }

// remove returns false when there was nothing to remove, so a path that lay_out_library did not
// create skips the case.
bool make_missing(const std::string& path) { return std::filesystem::remove(path); }
bool make_directory(const std::string& path) {
  std::filesystem::remove(path);
  return std::filesystem::create_directory(path);
}
bool make_fifo(const std::string& path) {
  std::filesystem::remove(path);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, which is
  // why these cases run under a timeout.
  return mkfifo(path.c_str(), 0644) == 0;
}
bool make_link_to(const std::string& path, const char* target) {
  std::filesystem::remove(path);
  // A link to a missing target would amount to a missing file, so the target is checked first.
  return std::filesystem::exists(target) && symlink(target, path.c_str()) == 0;
}
bool make_device(const std::string& path) { return make_link_to(path, "/dev/null"); }
// Reading a process's own memory at offset 0, which is never mapped,
// fails with EIO: a file that opens and then cannot be read.
bool make_read_error(const std::string& path) { return make_link_to(path, "/proc/self/mem"); }

class MxcrentFailedInput : public testing::TestWithParam<failed_input> {};

// Any input that failed fails the run; the table it would write lacks
// characters, so an existing one stays byte for byte, and only a
// directory without a table gets it.
TEST_P(MxcrentFailedInput, KeepsAnExistingTableAndFails) {
  const failed_input& c = GetParam();
  for (bool table_exists : {true, false}) {
    SCOPED_TRACE(table_exists ? "with a table" : "without a table");
    temp_dir lib;
    lay_out_library(lib, {{"iso8879/isolat1.ent", "<!ENTITY eacute \"&#233;\">\n"},
                  {"mxlatex.ent", "<!ENTITY eacute \"\\'{e}\">\n"}});
    if (!c.make(lib.file(c.file))) GTEST_SKIP() << "cannot make " << c.what;
    if (table_exists) lib.write("mxents.txt", old_table);
    run_result r = run_mxcrent_with_timeout(lib.path());
    EXPECT_EQ(r.status, 1);
    std::string expected = "mxcrent: File " + lib.file(c.file) + c.message + "\n";
    if (table_exists)
      expected += "mxcrent: File " + lib.file("mxents.txt") +
                  " left as it was, since an input file failed\n";
    EXPECT_EQ(r.err, expected);
    const std::string partial =
        c.file == std::string("mxlatex.ent") ? "" : "0xe9\teacute                   \"\\'{e}\"\n";
    EXPECT_EQ(lib.read("mxents.txt"), table_exists ? old_table : partial);
  }
}

const char* const not_opened = " couldn't be opened";

// The lambda turns what into the suffix of the test name, so each must be unique and a valid part
// of an identifier.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MxcrentFailedInput,
    testing::Values(
        failed_input{"MissingSet", "iso8879/isoamsa.ent", make_missing, not_opened},
        failed_input{"MissingMacros", "mxlatex.ent", make_missing, not_opened},
        failed_input{"Directory", "html/lat1.ent", make_directory, not_opened},
        failed_input{"Fifo", "html/lat1.ent", make_fifo, not_opened},
        failed_input{"Device", "html/lat1.ent", make_device, not_opened},
        failed_input{"ReadError", "html/lat1.ent", make_read_error, " couldn't be read"}),
    [](const auto& info) { return info.param.what; });

// A symbolic link to a regular file is a regular file to the reader.
TEST(Mxcrent, LinkedEntityFileIsRead) {
  temp_dir lib;
  lay_out_library(lib, {{"mxlatex.ent", "<!ENTITY eacute \"\\'{e}\">\n"}});
  lib.write("elsewhere/lat1.ent", "<!ENTITY eacute \"&#233;\">\n");
  std::filesystem::remove(lib.file("html/lat1.ent"));
  // The target is resolved from the directory that holds the link, so it leads from html back up
  // to the library directory.
  ASSERT_EQ(symlink("../elsewhere/lat1.ent", lib.file("html/lat1.ent").c_str()), 0);
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lib.read("mxents.txt"), "0xe9\teacute                   \"\\'{e}\"\n");
}

TEST(Mxcrent, OddLinesAreReadWithoutLoss) {
  temp_dir lib;
  std::string long_line = "<!ENTITY long \"&#x3B1;\">" + std::string(2'000'000, ' ') + "\n";
  lay_out_library(lib, {
      {"iso8879/isogrk1.ent", long_line + "<!ENTITY cut \"&#x3B2;\n<!ENTITY beta \"&#x3B2;\">\n"
                              "<!ENTITY  \n<!ENTITY name-only\n"
                              "<!ENTITY caf\xc3\xa9 \"&#x3B3;\">\n"},
      {"mxlatex.ent", "<!ENTITY long \"\\alpha\">\n<!ENTITY beta \"\\beta\">\n"
                      "<!ENTITY cut \"\\cut\">\n<!ENTITY caf\xc3\xa9 \"\\g\xc3\xa9\">"},
  });
  run_result r = run_mxcrent(lib.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The unclosed cut is dropped without a message and does not swallow beta on the next line. Had
  // it counted, \cut and \beta would clash over 0x3b2 and standard error would not be empty.
  EXPECT_EQ(lib.read("mxents.txt"),
            "0x3b1\tlong                     \"\\alpha\"\n"
            "0x3b2\tbeta                     \"\\beta\"\n"
            "0x3b3\tcaf\xc3\xa9                    \"\\g\xc3\xa9\"\n");
}

}  // namespace

namespace {

// The figures that scripts/library-figures.sh prints, from mxcrent's own
// reader: a code point counts as named for each public declaration, even
// one that loses to an earlier file; mxlatex.ent names none.
TEST(LibraryFigures, CountsWhatTheReaderSees) {
  temp_dir lib;
  lay_out_library(lib, {
      {"iso8879/isoamsr.ent", "<!ENTITY rarr \"&#x2192;\">\n<!ENTITY % param \"x\">\n"
                              "<!ENTITY Eacute \"&#xC9;\">\n<!ENTITY broken\n"},
      {"iso9573-13/isoamsr.ent", "<!ENTITY rarr \"&#x21D2;\">\n"},
      {"html/lat1.ent", "<!ENTITY hellip \"&#8230;\">\n"},
      {"mxlatex.ent", "<!ENTITY rarr \"\\to\">\n<!ENTITY hellip \"\\ldots{}\">\n"
                      "<!ENTITY Eacute \"\\'{E}\">\n<!ENTITY uc--x2603 \"\\snowman\">\n"
                      "<!ENTITY ref \"&#x2605;\">\n"},
  });
  run_options options;
  options.env = {{"MXLIBDIR", lib.path()}};
  run_result r = run_program(LIBRARY_FIGURES_PATH, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // The nine declarations are two, one, one and five by file; the parameter entity and the broken
  // line do not count. The public sets name 0xC9, 0x2192, 0x21D2 and 0x2026, and the macros reach
  // 0xC9, 0x2026, 0x2192 and 0x2603. Coverage leaves out 0xC9 as part of the excluded range and
  // finds macros for two of the other three, since 0x21D2 lost rarr to the earlier file.
  EXPECT_EQ(r.out,
            "declarations read:      9\n"
            "names:                  5\n"
            "code points named:      4 (public sets)\n"
            "code points with macro: 4 (table lines)\n"
            "coverage:               2 of 3 code points outside ASCII and U+00A1-U+00FF "
            "(66.7%)\n");

  std::filesystem::remove(lib.file("html/lat1.ent"));
  r = run_program(LIBRARY_FIGURES_PATH, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File " + lib.file("html/lat1.ent") + " couldn't be opened"),
            std::string::npos);
}

}  // namespace
