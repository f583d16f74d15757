#include "library_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The prefix is fixed at start-up from MXLIBDIR; the whole-program tests
// cover its forms. Here: the path joining and the stream.
namespace {

TEST(LibraryPath, JoinsWithExactlyOneSlashUnlessOneIsThere) {
  std::string prefix = file_name_prefix;
  std::string expected = prefix.back() == '/' ? prefix + "mxents.txt" : prefix + "/mxents.txt";
  EXPECT_EQ(library_path("mxents.txt"), expected);
  EXPECT_EQ(library_path("/abs"), prefix + (prefix.back() == '/' ? "" : "/") + "/abs");
}

TEST(PrefixedIfstream, ReportsAFailedOpenOnceAndStaysFailed) {
  if (std::getenv("MXLIBDIR") != nullptr) GTEST_SKIP() << "needs the default directory";
  ::testing::internal::CaptureStderr();
  prefixed_ifstream in("no/such/file.ent");
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(in.good());
  const std::string dir = default_library_dir;
  EXPECT_EQ(message, "mxcrent: File " + dir + "/no/such/file.ent couldn't be opened\n");
}

}  // namespace
