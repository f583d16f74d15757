/*
 * Checks the reader over strings, a pipe, real files and a descriptor that cannot be read, and the
 * writer over a string and a full device. Small string blocks put boundaries between neighbouring
 * bytes, while the line counts need a text of several buffers. expect_lines_of() takes the same
 * steps through a file and through a pipe and expects the same lines from both.
 */
#include "byte_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "input_files.h"

namespace {

TEST(ByteReader, PeeksAndGetsAcrossBlocks) {
  for (size_t block : {1, 2, 5, 65536}) {
    // The literal is split because the hex escape would take the c and d after it as more digits.
    byte_reader in(std::string_view("ab\xff" "cd", 5), block);
    EXPECT_EQ(in.peek(), 'a');
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.peek(), 'b');
    EXPECT_EQ(in.peek(), 'b');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.get(), 0xFF) << "bytes come out unsigned";
    std::string_view ahead = in.ahead();
    ASSERT_FALSE(ahead.empty());
    EXPECT_EQ(ahead.substr(0, 1), "c");
    EXPECT_LE(ahead.size(), block);
    in.skip(1);
    EXPECT_EQ(in.get(), 'd');
    EXPECT_EQ(in.peek(), byte_reader::end_of_input);
    EXPECT_EQ(in.get(), byte_reader::end_of_input);
    EXPECT_TRUE(in.ahead().empty());
    EXPECT_EQ(in.error(), 0);
  }
}

TEST(ByteReader, ReadErrorEndsTheInputAndIsKept) {
  // A directory can be opened for reading, but read() on it fails with EISDIR.
  int fd = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  byte_reader in(fd);
  EXPECT_EQ(in.get(), byte_reader::end_of_input);
  EXPECT_EQ(in.error(), EISDIR);
  close(fd);
}

// Lines of about a hundred bytes, far more than a buffer holds.
std::string numbered_lines(int count) {
  std::string text;
  // 3000 such lines come to 298893 bytes, more than four blocks of 65536.
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + std::string(90, '.') + "\n";
  return text;
}

// Moves the read position `count` bytes on, a buffer at a time.
void skip_bytes(byte_reader& in, size_t count) {
  while (count > 0) {
    std::string_view ahead = in.ahead();
    ASSERT_FALSE(ahead.empty());
    size_t step = std::min(count, ahead.size());
    in.skip(step);
    count -= step;
  }
}

size_t offset_of_line(const std::string& text, int line) {
  size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  return at;
}

// Lines of a regular file that have left the buffer are read again when a
// message asks; a pipe's are counted as they leave it.
void expect_lines_of(byte_reader& in, const std::string& text) {
  skip_bytes(in, offset_of_line(text, 2500) + 3);
  EXPECT_EQ(in.place().line, 2500u);
  // Asked twice, to show that no newline is counted twice.
  EXPECT_EQ(in.place().line, 2500u);
  skip_bytes(in, offset_of_line(text, 2999) - offset_of_line(text, 2500));
  EXPECT_EQ(in.place().line, 2999u);
  skip_bytes(in, text.size() - offset_of_line(text, 2999) - 3);
  EXPECT_EQ(in.place().line, 3001u);
}

TEST(ByteReader, KnowsThePlaceOfTheBytesReadInEachFile) {
  std::string pattern = testing::TempDir() + "byte_io_test.XXXXXX";
  char* dir = mkdtemp(pattern.data());
  ASSERT_NE(dir, nullptr);
  // The bytes c3 and a9 form one UTF-8 character, which the end of this file cuts in two.
  const std::string text = numbered_lines(3000) + "caf\xc3";
  const std::string first = std::string(dir) + "/first", second = std::string(dir) + "/second";
  std::ofstream(first) << text;
  std::ofstream(second) << "\xa9\none\ntwo";
  const std::string empty = std::string(dir) + "/empty";
  // The empty file must pass on the place held over from the first, yet it still takes number 1,
  // so that the second has number 2.
  std::ofstream{empty};
  input_files files({first, empty, second});
  byte_reader in(files);
  ASSERT_FALSE(in.ahead().empty());
  EXPECT_TRUE(in.begins_file());
  EXPECT_FALSE(in.begins_file());
  EXPECT_EQ(in.file_name(), first);
  expect_lines_of(in, text);
  // A character runs on into the next file: its first byte stays the
  // place until one of this file is read.
  EXPECT_EQ(in.peek(), 0xA9);
  EXPECT_EQ(in.file_name(), second);
  EXPECT_EQ(in.place().file, first);
  EXPECT_EQ(in.place().line, 3001u);
  EXPECT_TRUE(in.begins_file());
  in.skip(1);
  EXPECT_EQ(in.place().file, second);
  EXPECT_EQ(in.place().file_number, 2u);
  EXPECT_EQ(in.place().line, 1u);
  in.skip(1);
  EXPECT_EQ(in.place().line, 2u);
  EXPECT_EQ(in.ahead_at_least(4).substr(0, 4), "one\n");
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST(ByteReader, KnowsTheLineOfTheBytesReadFromAPipe) {
  const std::string text = numbered_lines(3000);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Written from a thread, as the text is larger than a pipe usually holds and the writes block
  // until the reader catches up.
  std::thread writer([&] {
    for (size_t at = 0; at < text.size(); at += 1000)
      ASSERT_GT(write(ends[1], text.data() + at, std::min<size_t>(1000, text.size() - at)), 0);
    close(ends[1]);
  });
  byte_reader in(ends[0]);
  expect_lines_of(in, text);
  writer.join();
  close(ends[0]);
}

TEST(ByteReader, GivesAtLeastTheBytesAskedForWithinTheFile) {
  for (size_t block : {1, 2, 65536}) {
    byte_reader in(std::string_view("abcdef"), block);
    EXPECT_EQ(in.ahead_at_least(4).substr(0, 4), "abcd") << block;
    in.skip(4);
    EXPECT_EQ(in.ahead_at_least(4), "ef") << block;
    EXPECT_EQ(in.file_name(), "-");
    in.skip(2);
    EXPECT_EQ(in.get(), byte_reader::end_of_input);
  }
}

TEST(ByteWriter, KeepsEveryByteOfSmallAndLargeWrites) {
  std::string sink;
  // Longer than the default buffer of 65536, so it goes to the sink directly; the lone y would
  // show a shift.
  std::string large(200000, 'x');
  large[123456] = 'y';
  {
    byte_writer out(sink);
    out.put('<');
    out.write("small");
    out.write(large);
    for (int i = 0; i < 70000; ++i) out.put(static_cast<char>('0' + i % 10));
    out.write(">");
    EXPECT_TRUE(out.flush());
  }
  std::string digits;
  for (int i = 0; i < 70000; ++i) digits += static_cast<char>('0' + i % 10);
  EXPECT_EQ(sink, "<small" + large + digits + ">");
}

TEST(ByteWriter, FailedWriteIsKeptAndTheRestDropped) {
  // Every write to /dev/full fails with ENOSPC.
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  byte_writer out(fd);
  out.write("buffered");
  EXPECT_FALSE(out.failed()) << "nothing is written before the buffer fills";
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  out.write(std::string(100000, 'x'));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  close(fd);
}

}  // namespace
