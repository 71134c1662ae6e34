#include <gtest/gtest.h>

#include <functional>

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
  bool from_outside;  // the UI thread is blocked: the end comes from another thread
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
                      Moment{"start or stop waits", 8, kIdStartStop, 9, true}),
    [](const auto& info) {
      std::string name = info.param.what;
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

}  // namespace
}  // namespace tickwell
