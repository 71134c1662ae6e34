#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "tests/dialog/dialog_harness.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;
using test::DialogHarness;

// Fast polls, but the production budget: a wait that the end does not wake would take 10 s.
Timing LongBudget() {
  Timing timing = test::FastTiming();
  timing.exchange_budget = std::chrono::seconds(10);
  return timing;
}

// Ends the dialog and returns how long the UI thread took to finish.
milliseconds EndAndTime(DialogHarness& h, const std::function<void()>& end) {
  const auto started = std::chrono::steady_clock::now();
  end();
  h.ui_thread().join();
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
}

struct Moment {
  const char* what;
  int answered;       // replies the node gives before it falls silent
  int click;          // 0: none after connecting
  size_t frames;      // frames at the gateway once the moment has come
  bool from_outside;  // the end comes from another thread, not as a key
};

class DialogEndTest : public ::testing::TestWithParam<Moment> {};

TEST_P(DialogEndTest, EndsWithinASecondAndLeavesNothingBehind) {
  const Moment& m = GetParam();
  DialogHarness h({}, LongBudget());
  h.Start();
  auto& ui = h.ui();
  h.sim().SetAnswerLimit(1, m.answered);
  h.ConnectLan();
  if (m.click != 0) {
    ASSERT_TRUE(h.WaitConnected());
    ui.Click(m.click);
  }
  ASSERT_TRUE(h.sim().WaitForReceived(m.frames, std::chrono::seconds(10)));

  const milliseconds took = EndAndTime(h, [&] {
    if (m.from_outside) {
      h.dialog().EndDialog(kit::kIdCancel);
    } else {
      ui.Key(0, kit::kKeyEscape);
    }
  });
  EXPECT_LT(took, milliseconds(1000));
  EXPECT_EQ(h.link().state(), LinkState::kClosed);
  EXPECT_TRUE(ui.MessageBoxes().empty());
  // A frame that comes now has nobody to reach.
  h.sim().SendRaw("01oj!" + test::kEnd);
  EXPECT_EQ(ui.OffThreadCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DialogEndTest,
    ::testing::Values(Moment{"connect sequence waits for the model", 0, 0, 1, false},
                      Moment{"connect sequence waits for the times", 4, 0, 5, false},
                      Moment{"connected", -1, 0, 8, false},
                      Moment{"settings read waits", 8, kIdReceiveSettings, 9, false},
                      Moment{"settings write waits", 8, kIdApplySettings, 9, false},
                      Moment{"start or stop waits", 8, kIdStartStop, 9, false},
                      Moment{"start or stop waits, ended from outside", 8, kIdStartStop, 9, true}),
    [](const auto& info) {
      std::string name = info.param.what;
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

// Ends at random moments of the connect sequence, a settings read, a settings write and
// Start/Stop, against a node that answers late. At each end the node falls silent, so a wait that
// the end does not wake runs out its 10 s.
struct Workflow {
  const char* what;
  int click;      // 0: the connect sequence itself
  int exchanges;  // commands it sends to a five-output node
};

constexpr Workflow kWorkflows[] = {
    {"connect", 0, 8},
    {"settings read", kIdReceiveSettings, 7},
    {"settings write", kIdApplySettings, 6},
    {"start or stop", kIdStartStop, 1},
};

// 200 ends in all, in parallel shards so that a loaded machine runs them in seconds.
constexpr int kShards = 8;
constexpr int kEndsPerShard = 25;

unsigned EndSeed() {
  if (const char* text = std::getenv("TICKWELL_END_SEED")) {
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  }
  return std::random_device{}();
}

class DialogEndAtRandomMoments : public ::testing::TestWithParam<int> {};

TEST_P(DialogEndAtRandomMoments, EveryEndIsQuickAndLeavesNothingBehind) {
  const unsigned seed = EndSeed();
  const int shard = GetParam();
  const std::string replay = "seed " + std::to_string(seed) +
                             ": replay with TICKWELL_END_SEED=" + std::to_string(seed) +
                             " and this test alone";
  std::printf("%s\n", replay.c_str());
  SCOPED_TRACE(replay);
  std::seed_seq sequence{seed, static_cast<unsigned>(shard)};
  std::mt19937 random(sequence);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };

  milliseconds slowest{0};
  for (int end = 0; end < kEndsPerShard; ++end) {
    const Workflow& w = kWorkflows[pick(0, static_cast<int>(std::size(kWorkflows)) - 1)];
    const milliseconds delay(pick(5, 40));
    // Up to a little past the last reply, so that some ends find the workflow finished.
    const milliseconds moment(pick(0, w.exchanges * (static_cast<int>(delay.count()) + 10) + 20));
    // Start/Stop waits on the UI thread, which takes no key meanwhile.
    const bool from_outside = w.click == kIdStartStop || pick(0, 3) == 0;
    SCOPED_TRACE(std::string(w.what) + ", reply delay " + std::to_string(delay.count()) +
                 " ms, end after " + std::to_string(moment.count()) + " ms" +
                 (from_outside ? " from outside" : " by Escape"));

    DialogHarness h({}, LongBudget());
    h.Start();
    if (w.click != 0) {
      h.ConnectLan();
      ASSERT_TRUE(h.WaitConnected());
    }
    h.sim().SetReplyDelay(1, delay);
    if (w.click != 0) {
      h.ui().Click(w.click);
    } else {
      h.ConnectLan();
    }
    std::this_thread::sleep_for(moment);
    h.sim().SetSilent(1, true);
    const milliseconds took = EndAndTime(h, [&] {
      if (from_outside) {
        h.dialog().EndDialog(kit::kIdCancel);
      } else {
        h.ui().Key(0, kit::kKeyEscape);
      }
    });
    slowest = std::max(slowest, took);
    EXPECT_LT(took, milliseconds(1000));
    EXPECT_EQ(h.link().state(), LinkState::kClosed);
    EXPECT_EQ(h.BoxesAfterEnd(), 0);
    EXPECT_EQ(h.ui().OffThreadCalls(), 0);
  }
  std::printf("%d ends, the slowest took %lld ms\n", kEndsPerShard,
              static_cast<long long>(slowest.count()));
}

INSTANTIATE_TEST_SUITE_P(Shards, DialogEndAtRandomMoments, ::testing::Range(0, kShards));

}  // namespace
}  // namespace tickwell
