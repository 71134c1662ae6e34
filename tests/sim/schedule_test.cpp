/*
 * Checks the output schedule as a pure function of channel settings, a running flag and the
 * elapsed time, so no clock or waiting is involved. OutputsAt tells which outputs are on at a
 * moment, and NextSwitch how long it is from that moment until an output changes. Times are set in
 * steps of 100 ms, and the tables probe both sides of the phase boundaries.
 */
#include "sim/schedule.h"

#include <gtest/gtest.h>

namespace tickwell::sim {
namespace {

using std::chrono::milliseconds;

// Every output disabled but DO3.
Channels OnlyDo3(ChannelState state) {
  // The braces zero the array, and enabled = 0 keeps the other four outputs off.
  Channels channels{};
  channels[2] = state;
  return channels;
}

// On for 300 ms, then off for 200 ms, so a cycle lasts 500 ms.
constexpr ChannelState kOn3Off2{.enabled = 1, .on_time = 3, .off_time = 2};

// An ON phase includes its first millisecond and excludes its end: with 3 on and 2 off, 299 is on,
// 300 is off and 500 starts over. A late moment is reduced to its place in the cycle: 199'999
// modulo 200 is 199, which lies in the off half.
TEST(OutputsAt, EachPhaseFromItsFirstToItsLastMillisecond) {
  struct Case {
    ChannelState channel;
    bool running;
    int elapsed_ms;
    bool on;
  };
  const Case cases[] = {
      {kOn3Off2, true, 0, true},
      {kOn3Off2, true, 299, true},
      {kOn3Off2, true, 300, false},
      {kOn3Off2, true, 499, false},
      {kOn3Off2, true, 500, true},  // the second cycle
      {kOn3Off2, true, 799, true},
      {kOn3Off2, true, 800, false},
      {{.enabled = 1, .on_time = 255, .off_time = 255}, true, 25'499, true},
      {{.enabled = 1, .on_time = 255, .off_time = 255}, true, 25'500, false},
      {{.enabled = 1, .on_time = 1, .off_time = 1}, true, 199'999, false},
      {kOn3Off2, false, 0, false},                                     // stopped
      {{.enabled = 0, .on_time = 3, .off_time = 2}, true, 0, false},   // disabled
      {{.enabled = 1, .on_time = 0, .off_time = 2}, true, 0, false},   // never on
      {{.enabled = 1, .on_time = 3, .off_time = 0}, true, 300, true},  // never off
      {{.enabled = 1, .on_time = 0, .off_time = 0}, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "on " << c.channel.on_time << ", off " << c.channel.off_time << ", enabled "
                 << c.channel.enabled << ", running " << c.running << ", at " << c.elapsed_ms);
    // The other outputs stay false, so the comparison also catches an output that is switched on
    // by mistake.
    Outputs expected{};
    expected[2] = c.on;
    EXPECT_EQ(OutputsAt(OnlyDo3(c.channel), c.running, milliseconds(c.elapsed_ms)), expected);
  }
}

TEST(OutputsAt, EachOutputKeepsItsOwnTimes) {
  const Channels channels = {{
      {.enabled = 1, .on_time = 1, .off_time = 1},
      {.enabled = 1, .on_time = 2, .off_time = 1},
      {.enabled = 0, .on_time = 1, .off_time = 1},
      {.enabled = 1, .on_time = 2, .off_time = 3},
      {.enabled = 1, .on_time = 4, .off_time = 4},
  }};
  // At 150 ms DO1 has passed its 100 ms of ON, while DO2, DO4 and DO5 are still within theirs; DO3
  // is disabled.
  EXPECT_EQ(OutputsAt(channels, true, milliseconds(150)),
            (Outputs{false, true, false, true, true}));
  // At 250 ms DO1 is 50 ms into its second cycle and on again. DO2 and DO4 went off at 200, and
  // DO5 stays on until 400.
  EXPECT_EQ(OutputsAt(channels, true, milliseconds(250)),
            (Outputs{true, false, false, false, true}));
}

// The result is a wait counted from the elapsed time, not a moment: at 299 the switch at 300 is 1
// ms away. Nothing is returned when no output will change, which covers a stopped schedule, a
// disabled channel and a channel with either time 0.
TEST(NextSwitch, IsTheNearestEndOfAPhase) {
  struct Case {
    Channels channels;
    bool running;
    int elapsed_ms;
    std::optional<int> next_ms;
  };
  Channels two = OnlyDo3(kOn3Off2);
  two[0] = {.enabled = 1, .on_time = 1, .off_time = 4};  // switches at 100 and 500
  const Case cases[] = {
      {OnlyDo3(kOn3Off2), true, 0, 300},
      {OnlyDo3(kOn3Off2), true, 299, 1},
      {OnlyDo3(kOn3Off2), true, 300, 200},
      {OnlyDo3(kOn3Off2), true, 499, 1},
      {OnlyDo3(kOn3Off2), true, 500, 300},
      {two, true, 0, 100},
      {two, true, 100, 200},  // DO3's end of ON comes first
      {two, true, 300, 200},
      {OnlyDo3(kOn3Off2), false, 0, std::nullopt},
      {OnlyDo3({.enabled = 0, .on_time = 3, .off_time = 2}), true, 0, std::nullopt},
      {OnlyDo3({.enabled = 1, .on_time = 3, .off_time = 0}), true, 0, std::nullopt},
      {OnlyDo3({.enabled = 1, .on_time = 0, .off_time = 2}), true, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "running " << c.running << ", at " << c.elapsed_ms);
    const auto next = NextSwitch(c.channels, c.running, milliseconds(c.elapsed_ms));
    // Fatal, so that the expected value below is not dereferenced when it is empty.
    ASSERT_EQ(next.has_value(), c.next_ms.has_value());
    if (next) {
      EXPECT_EQ(next->count(), *c.next_ms);
    }
  }
}

}  // namespace
}  // namespace tickwell::sim
