/*
 * Checks the reader over strings cut into blocks and over a descriptor that cannot be read, and
 * the writer into a string and onto a full device. The string cases need no files; the error cases
 * use real descriptors to get a real errno.
 */
#include "byte_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

TEST(ByteReader, PeeksAndGetsAcrossBlocks) {
  for (size_t block : {1, 2, 5, 65536}) {
    // The literal is split because "\xffcd" would read as one longer hex escape.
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
  // A directory opens for reading, but read() on it fails with EISDIR.
  int fd = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  byte_reader in(fd);
  EXPECT_EQ(in.get(), byte_reader::end_of_input);
  EXPECT_EQ(in.error(), EISDIR);
  close(fd);
}

TEST(ByteWriter, KeepsEveryByteOfSmallAndLargeWrites) {
  std::string sink;
  // Larger than the default buffer of 65536 bytes, so it goes straight to the sink after "<small"
  // is flushed. The 70000 single bytes later fill the buffer once and leave 4464 in it.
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
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  byte_writer out(fd);
  out.write("buffered");
  EXPECT_FALSE(out.failed()) << "nothing is written before the buffer fills";
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  // Too large for the buffer, so this reaches the write path again, where the kept error drops it.
  out.write(std::string(100000, 'x'));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  close(fd);
}

}  // namespace
