/*
 * Checks that several files read as one input and that unreadable ones are reported and passed
 * over. Each test writes its files into a fresh temporary directory, which is removed afterwards,
 * and drains the input through one helper loop.
 */
#include "input_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string read_all(input_files& in, size_t block) {
  std::string text;
  std::string buffer(block, '\0');
  // Appends only the `n` bytes just read; the rest of the buffer may be left from an earlier
  // block.
  for (size_t n; (n = in.read(buffer.data(), buffer.size())) != 0;) text.append(buffer, 0, n);
  return text;
}

class InputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/input_files_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string file(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  std::string dir_;
};

TEST_F(InputFiles, ReadsTheFilesInTurnAsOneInput) {
  std::string a = file("a", "first\n"), b = file("b", ""), c = file("c", "third");
  input_files in({a, b, c});
  // Blocks of 3 split "first\n" over two reads, and the empty file between must not end the input.
  EXPECT_EQ(read_all(in, 3), "first\nthird");
  EXPECT_FALSE(in.failed());
}

TEST_F(InputFiles, ReportsAFileThatCannotBeReadAndGoesOn) {
  std::string a = file("a", "one"), missing = dir_ + "/missing", c = file("c", "two");
  ::testing::internal::CaptureStderr();
  input_files in({a, missing, dir_, c});
  std::string text = read_all(in, 64);
  std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "onetwo");
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(messages, "mxcrent: " + missing + ": No such file or directory\n" +
                          "mxcrent: " + dir_ + ": Is a directory\n");
}

}  // namespace
