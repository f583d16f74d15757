#include "messages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Standard error as one end of a packet socket: each write arrives as one
// packet, so the packets read back are the writes that were made.
class stderr_packets {
 public:
  stderr_packets() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0);
    saved_ = dup(STDERR_FILENO);
    dup2(ends_[0], STDERR_FILENO);
  }
  ~stderr_packets() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
  }
  // Everything written since, one string per write.
  std::vector<std::string> writes() {
    std::vector<std::string> packets;
    char buffer[65536];
    for (;;) {
      ssize_t count = recv(ends_[1], buffer, sizeof buffer, MSG_DONTWAIT);
      if (count <= 0) break;
      packets.emplace_back(buffer, static_cast<size_t>(count));
    }
    return packets;
  }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(Report, WritesEachLineWholeInOneWrite) {
  stderr_packets err;
  const std::string long_text(3000, 'x');
  report("File /srv/lib/mxents.txt couldn't be opened");
  report(long_text);
  EXPECT_EQ(err.writes(), (std::vector<std::string>{
                              "mxcrent: File /srv/lib/mxents.txt couldn't be opened\n",
                              "mxcrent: " + long_text + "\n"}));
}

// A flood of messages goes out in few writes, each of whole lines and small
// enough for a pipe to take whole; a line longer than that goes alone.
TEST(MessageBatch, WritesWholeLinesAtMostAPipeBufferAtATime) {
  stderr_packets err;
  std::string expected;
  {
    message_batch batch;
    for (int i = 0; i < 1000; ++i) {
      std::string text = "Not found: 0x" + std::to_string(0x2600 + i);
      report(text);
      expected += "mxcrent: " + text + "\n";
    }
    const std::string long_text(5000, 'y');
    report(long_text);
    expected += "mxcrent: " + long_text + "\n";
  }
  std::vector<std::string> writes = err.writes();
  EXPECT_LT(writes.size(), 20u);
  std::string all;
  for (size_t i = 0; i < writes.size(); ++i) {
    EXPECT_TRUE(writes[i].ends_with('\n')) << i;
    if (i + 1 < writes.size()) {
      EXPECT_LE(writes[i].size(), 4096u) << i;
    }
    all += writes[i];
  }
  EXPECT_EQ(all, expected);
}

TEST(MessageCapture, TakesTheLinesInsteadOfStandardError) {
  stderr_packets err;
  message_capture capture;
  report("one");
  {
    message_batch batch;
    report("two");
  }
  EXPECT_EQ(capture.text(), "mxcrent: one\nmxcrent: two\n");
  EXPECT_TRUE(err.writes().empty());
}

}  // namespace
