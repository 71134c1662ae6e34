// Frames the gateway must ignore, and the record of what it received.
#include <gtest/gtest.h>

#include <optional>

#include "sim/frame_reader.h"
#include "sim/simulator.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

// Sends malformed and unanswerable frames over one TCP connection and checks replies, node state
// and the record of arrivals. Each test gets a fresh simulator, started before the client connects
// because its port is read after that. A bad frame brings no reply to wait for, so the tests ask a
// good question next or wait for a count of received frames.
class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(simulator_.Start(), 0);
    peer_.emplace(Peer::Tcp(simulator_.port()));
  }

  Simulator simulator_{{.listen_port = 0, .nodes = {{.address = 1}, {.address = 0x0A}}}};
  std::optional<Peer> peer_;
};

TEST_F(BadInputTest, IgnoredFramesGetNoReplyAndChangeNothing) {
  struct Case {
    const char* what;
    std::string frame;
  };
  // A channel byte is 0x20 plus the channel number, so '%' (0x25) means channel 5, one past the
  // last, and 0x1F falls just below channel 0. The explicit length 4 keeps the zero byte, which
  // would otherwise end the string at "01M".
  const Case cases[] = {
      {"unknown command", "01ZZ"},
      {"lower-case command", "01md"},
      {"MD with an argument", "01MD "},
      {"OJ with an argument", "01OJ!"},
      {"OI without a channel", "01OI"},
      {"OI channel 5", "01OI%"},
      {"OI channel below 0", "01OI\x1F"},
      {"OC with one byte", "01OC%"},
      {"OC with three bytes", "01OC%!!"},
      {"OT too short", "01OT 0A0"},
      {"OT too long", "01OT 0A0A0"},
      {"OT with a bad digit", "01OT 0G0A"},
      {"OT with a sign", "01OT -10A"},
      {"OT channel 5", "01OT%0A0A"},
      {"OL with another byte", "01OL!"},
      {"unknown node", "02MD"},
      {"address FF", "FFMD"},
      {"lower-case address", "0aMD"},
      {"address alone", "01"},
      {"half an address", "0"},
      {"empty frame", ""},
      {"zero byte in the command", std::string("01M\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer_->Send(Frame(c.frame));
    // Replies keep their order, so a reply to the bad frame would come first.
    EXPECT_EQ(peer_->Ask("01MD"), Frame("01md,!"));
  }
  // Had the one-byte OC been obeyed, '%' (bits 0 and 2) would have enabled channels 0 and 2.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const ChannelState state = simulator_.Channel(1, channel);
    EXPECT_EQ(state.enabled, 0);
    EXPECT_EQ(state.on_time, 10);
    EXPECT_EQ(state.off_time, 10);
  }
  EXPECT_FALSE(simulator_.Running(1));
}

TEST_F(BadInputTest, OverlongFrameIsDroppedUpToItsEndByte) {
  const std::string longest(kMaxFrameBytes, 'x');
  peer_->Send(Frame(longest));
  peer_->Send(Frame(std::string(kMaxFrameBytes + 1, 'x') + "01MD"));
  EXPECT_EQ(peer_->Ask("01MD"), Frame("01md,!"));
  // Had the tail of the overlong frame been taken as a command, 01MD would be listed twice.
  EXPECT_EQ(simulator_.Received(), (std::vector<std::string>{longest, "01MD"}));
}

TEST_F(BadInputTest, ReceivedKeepsEveryFrameInOrder) {
  peer_->Send(Frame("01ZZ") + "01O");
  peer_->Send(Frame("Z"));
  peer_->Send(Frame("") + Frame("02MD"));
  ASSERT_TRUE(simulator_.WaitForReceived(4, kArrivalWait));
  EXPECT_EQ(simulator_.Received(), (std::vector<std::string>{"01ZZ", "01OZ", "", "02MD"}));

  // Clearing also restarts the count, so the wait for one frame below fails.
  simulator_.ClearReceived();
  EXPECT_TRUE(simulator_.Received().empty());
  EXPECT_FALSE(simulator_.WaitForReceived(1, std::chrono::milliseconds(0)));
  EXPECT_EQ(peer_->Ask("0AMD"), Frame("0Amd,!"));
  EXPECT_EQ(simulator_.Received(), (std::vector<std::string>{"0AMD"}));
}

TEST_F(BadInputTest, ReceivedKeepsOnlyTheLatestFrames) {
  // Numbers as frames: unknown nodes, so no replies to wait for.
  const size_t total = kReceivedFramesKept * 40;
  std::string bytes;
  for (size_t i = 0; i < total; ++i) {
    bytes += Frame(std::to_string(i));
  }
  peer_->Send(bytes);
  // The wait counts arrivals, not frames still held: total is 40 times what is kept.
  ASSERT_TRUE(simulator_.WaitForReceived(total, kArrivalWait));
  const std::vector<std::string> kept = simulator_.Received();
  ASSERT_EQ(kept.size(), kReceivedFramesKept);
  EXPECT_EQ(kept.front(), std::to_string(total - kReceivedFramesKept));
  EXPECT_EQ(kept.back(), std::to_string(total - 1));
}

}  // namespace
}  // namespace tickwell::sim::test
