// The simulator served through a real pty, next to TCP.
#include <gtest/gtest.h>

#include "sim/server.h"
#include "sim/simulator.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

// Starts a fresh simulator for each test, with both a TCP port and a pty. Port 0 lets the system
// choose the port, so tests have to ask port() for it after the start.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before Start, because the greeting goes out at start and the first read of each test's
    // pty expects it.
    simulator_.SetGreeting(Frame("00gq!"));
    // A fatal failure here makes gtest skip the test body, so no test goes on with an empty pty
    // path.
    ASSERT_EQ(simulator_.Start(), 0);
    ASSERT_FALSE(simulator_.pty_path().empty());
  }

  // ID 34 and model -22 are sent as a carriage return and a line feed.
  Simulator simulator_{{.listen_port = 0,
                        .pty = true,
                        .nodes = {{.address = 1}, {.address = 2, .model = -22, .id = 34}}}};
};

TEST_F(PtyTest, ServesThePtyAndTcpAtOnce) {
  Peer serial = Peer::Pty(simulator_.pty_path());
  EXPECT_EQ(serial.ReadFrame(), Frame("00gq!"));  // sent at start, waiting in the pty
  Peer tcp = Peer::Tcp(simulator_.port());
  EXPECT_EQ(tcp.ReadFrame(), Frame("00gq!"));
  EXPECT_EQ(serial.Ask("01MD"), Frame("01md,!"));
  EXPECT_EQ(tcp.Ask("01OJ"), Frame("01oj "));
  simulator_.SendRaw(Frame("00gq\x22"));
  EXPECT_EQ(serial.ReadFrame(), Frame("00gq\x22"));
  EXPECT_EQ(tcp.ReadFrame(), Frame("00gq\x22"));
}

TEST_F(PtyTest, BytesPassUntranslatedBothWays) {
  Peer serial = Peer::Pty(simulator_.pty_path());
  ASSERT_EQ(serial.ReadFrame(), Frame("00gq!"));
  EXPECT_EQ(serial.Ask("02MD"), Frame("02md\r\n"));
  // A terminal in its default mode would act on these bytes: \r becomes \n, \x03 interrupts and
  // \x7F erases. They have to arrive as they are.
  serial.Send(Frame("01\n\r\x03\x7F"));
  EXPECT_EQ(serial.Ask("01MD"), Frame("01md,!"));
  EXPECT_EQ(simulator_.Received(), (std::vector<std::string>{"02MD", "01\n\r\x03\x7F", "01MD"}));
}

TEST_F(PtyTest, ClientCanCloseAndOpenThePtyAgain) {
  {
    Peer serial = Peer::Pty(simulator_.pty_path());
    ASSERT_EQ(serial.ReadFrame(), Frame("00gq!"));
    ASSERT_EQ(serial.Ask("01MD"), Frame("01md,!"));
  }
  // No greeting is expected this time: the first client has already read the one sent at start.
  Peer serial = Peer::Pty(simulator_.pty_path());
  EXPECT_EQ(serial.Ask("01OJ"), Frame("01oj "));
}

TEST_F(PtyTest, RepliesNobodyReadsAreLostButThePtyStays) {
  Peer serial = Peer::Pty(simulator_.pty_path());
  ASSERT_EQ(serial.ReadFrame(), Frame("00gq!"));
  // Replies for several times what the simulator and the pty hold.
  const size_t commands = 8 * kMaxOutputBytes / Frame("01md,!").size();
  std::string flood;
  for (size_t i = 0; i < commands; ++i) {
    flood += Frame("01MD");
  }
  // Sent whole before anything is read, so the replies pile up.
  serial.Send(flood);
  size_t replies = 0;
  while (serial.ReadFrame(std::chrono::seconds(1)) == Frame("01md,!")) {
    ++replies;
  }
  EXPECT_GT(replies, 0u);
  EXPECT_LT(replies, commands);
  // Asks another command than the flood did, so a late model reply cannot pass for this answer.
  EXPECT_EQ(serial.Ask("01OJ"), Frame("01oj "));
}

}  // namespace
}  // namespace tickwell::sim::test
