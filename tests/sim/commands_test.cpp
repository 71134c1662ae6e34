// Every command's reply bytes, and what the writing commands change in the node.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "sim/simulator.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(simulator_.Start(), 0);
    peer_.emplace(Peer::Tcp(simulator_.port()));
  }

  Simulator simulator_{{
      .listen_port = 0,
      .nodes = {{.address = 1, .model = 1, .id = 3},
                {.address = 0x0A, .model = 15, .extended = 2, .id = 0},
                {.address = 0xFE, .model = 3, .extended = 5, .id = 15},
                {.address = 0, .model = 15, .id = 3}},
  }};
  std::optional<Peer> peer_;
};

struct Exchange {
  const char* request;
  const char* reply;
};

TEST_F(CommandsTest, IdentityCarriesIdModelAndExtendedCode) {
  const Exchange cases[] = {
      {"01MD", "01md,!"},      // ID 3, model 1, no extended byte
      {"0AMD", "0Amd//\x22"},  // ID 0, model 15, extended 2; address in upper case
      {"FEMD", "FEmd #%"},     // ID 15; an extended code is sent for any model that has one
      {"00MD", "00md,/\x20"},  // model 15 without a configured code sends 0
  };
  for (const Exchange& exchange : cases) {
    SCOPED_TRACE(exchange.request);
    EXPECT_EQ(peer_->Ask(exchange.request), Frame(exchange.reply));
  }
}

TEST_F(CommandsTest, ReadsReportNodeState) {
  simulator_.SetChannel(1, 2, {.enabled = 1, .on_time = 10, .off_time = 255});
  simulator_.SetChannel(1, 4, {.enabled = 1, .on_time = 1, .off_time = 2});
  simulator_.SetRunning(1, true);
  const Exchange cases[] = {
      {"01OJ", "01oj!"},
      {"01OH", "01oh$!"},  // channel 2 in the first byte, channel 4 alone in the second
      {"01OI\x22",
       "01oi\x22"
       "0AFF"},
      {"01OI$", "01oi$0102"},
      {"01OI ", "01oi 0A0A"},  // untouched channels keep 10 and 10
      {"0AOJ", "0Aoj "},       // the other node has its own state
      {"0AOH", "0Aoh  "},
  };
  for (const Exchange& exchange : cases) {
    SCOPED_TRACE(exchange.request);
    EXPECT_EQ(peer_->Ask(exchange.request), Frame(exchange.reply));
  }
}

TEST_F(CommandsTest, EnableBitsSetEveryChannel) {
  struct Case {
    const char* arguments;
    std::array<int, kChannelCount> enabled;
    const char* read_back;
  };
  const Case cases[] = {
      {"\x25\x21", {1, 0, 1, 0, 1}, "01oh%!"},
      {"\x2F\x2F", {1, 1, 1, 1, 1}, "01oh/!"},  // bits above channel 4 are not kept
      {"\x20\x20", {0, 0, 0, 0, 0}, "01oh  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_back);
    EXPECT_EQ(peer_->Ask(std::string("01OC") + c.arguments), Frame("01oc"));
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(simulator_.Channel(1, channel).enabled, c.enabled[channel]) << channel;
    }
    EXPECT_EQ(peer_->Ask("01OH"), Frame(c.read_back));
  }
}

TEST_F(CommandsTest, TimesAreStoredAndReadBackInUpperCase) {
  EXPECT_EQ(peer_->Ask("01OT#0aff"), Frame("01ot"));
  const ChannelState state = simulator_.Channel(1, 3);
  EXPECT_EQ(state.on_time, 10);
  EXPECT_EQ(state.off_time, 255);
  EXPECT_EQ(simulator_.Channel(1, 2).on_time, 10);
  EXPECT_EQ(simulator_.Channel(1, 2).off_time, 10);
  EXPECT_EQ(peer_->Ask("01OI#"), Frame("01oi#0AFF"));
}

TEST_F(CommandsTest, StartAndStopTheCycling) {
  const auto cycle_start = [&] { return simulator_.Nodes().at(1).running_since; };  // address 1
  EXPECT_EQ(peer_->Ask("01OL("), Frame("01ol"));
  EXPECT_TRUE(simulator_.Running(1));
  EXPECT_FALSE(simulator_.Running(0x0A));
  EXPECT_EQ(peer_->Ask("01OJ"), Frame("01oj!"));
  // A second start leaves the cycle where it is; a start after a stop begins it again.
  const auto first_start = cycle_start();
  EXPECT_EQ(peer_->Ask("01OL("), Frame("01ol"));
  EXPECT_EQ(cycle_start(), first_start);
  EXPECT_EQ(peer_->Ask("01OL "), Frame("01ol"));
  EXPECT_FALSE(simulator_.Running(1));
  EXPECT_EQ(peer_->Ask("01OJ"), Frame("01oj "));
  EXPECT_EQ(peer_->Ask("01OL("), Frame("01ol"));
  EXPECT_GT(cycle_start(), first_start);
}

}  // namespace
}  // namespace tickwell::sim::test
