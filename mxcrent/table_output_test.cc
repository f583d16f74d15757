#include "table_output.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class scratch_dir {
 public:
  scratch_dir() {
    std::string pattern = (fs::temp_directory_path() / "mxtable-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~scratch_dir() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  size_t entries() const {
    return std::distance(fs::directory_iterator(path_), fs::directory_iterator());
  }

 private:
  std::string path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(TableTempFile, CommitReplacesTheTableAndLeavesNothingElse) {
  scratch_dir dir;
  put(dir.file("mxents.txt"), "old\n");
  {
    table_temp_file temp(dir.file("mxents.txt"));
    ASSERT_TRUE(temp.created());
    EXPECT_TRUE(temp.path().starts_with(dir.file("mxents.txt.")));
    EXPECT_TRUE(temp.commit("new\n"));
  }
  EXPECT_EQ(contents(dir.file("mxents.txt")), "new\n");
  EXPECT_EQ(dir.entries(), 1u);
}

TEST(TableTempFile, UncommittedFileIsRemoved) {
  scratch_dir dir;
  { table_temp_file temp(dir.file("mxents.txt")); }
  EXPECT_EQ(dir.entries(), 0u);
}

// Whoever may write the directory can put a link where the temporary
// file was. Writing must not follow it, and the link must not become
// the table.
TEST(TableTempFile, LinkSwappedInForTheFileIsNeitherWrittenNorRenamed) {
  scratch_dir dir;
  put(dir.file("mxents.txt"), "old\n");
  put(dir.file("victim"), "precious\n");
  table_temp_file temp(dir.file("mxents.txt"));
  ASSERT_TRUE(temp.created());
  fs::rename(temp.path(), dir.file("moved-aside"));
  fs::create_symlink(dir.file("victim"), temp.path());
  EXPECT_FALSE(temp.commit("new\n"));
  EXPECT_EQ(contents(dir.file("victim")), "precious\n");
  EXPECT_EQ(contents(dir.file("mxents.txt")), "old\n");
  EXPECT_FALSE(fs::is_symlink(dir.file("mxents.txt")));
}

// The signal reaches a child that holds a temporary file; the child must
// die of that very signal, and the file must be gone.
TEST(TableTempFile, SignalsRemoveTheFileBeforeTheyEndTheRun) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    scratch_dir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a program starts from a terminal: a test runner in the
      // background may have SIGINT ignored.
      signal(signal_number, SIG_DFL);
      table_temp_file temp(dir.file("mxents.txt"));
      char created = temp.created() ? 'y' : 'n';
      if (write(ready[1], &created, 1) != 1) _exit(2);
      for (;;) pause();
    }
    close(ready[1]);
    char created = 0;
    ASSERT_EQ(read(ready[0], &created, 1), 1);
    close(ready[0]);
    EXPECT_EQ(created, 'y');
    EXPECT_EQ(dir.entries(), 1u);
    kill(child, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(dir.entries(), 0u);
  }
}

// Under nohup a hang-up must not end the run.
TEST(TableTempFile, IgnoredHangUpStaysIgnored) {
  scratch_dir dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    table_temp_file temp(dir.file("mxents.txt"));
    raise(SIGHUP);
    _exit(temp.commit("new\n") ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents(dir.file("mxents.txt")), "new\n");
}

}  // namespace
