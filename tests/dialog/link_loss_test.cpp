#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

#include "tests/dialog/dialog_harness.h"
#include "ui/link_loss_text.h"

namespace tickwell {
namespace {

using std::chrono::seconds;
using test::DialogHarness;
using test::Port;

// Each exchange could wait 10 s for its slow node: the loss must end it long before.
Timing LongBudget() {
  Timing timing = test::FastTiming();
  timing.exchange_budget = seconds(10);
  return timing;
}

// The gateway closes the connection while the window is idle, while a settings read waits for a
// slow node and while Start/Stop does: the loss's box alone, once the link is closed and long
// before the exchange's budget; the window as after 切断 with the node's values kept and its busy
// display ended before the box; the port list made anew once, with a port that came
// unannounced.
TEST(LinkLoss, OneBoxTheWindowDisconnectedAndThePortListMadeAnewOnce) {
  const struct {
    const char* what;
    int pressed;  // 0: nothing runs
  } cases[] = {
      {"idle", 0},
      {"during a settings read", kIdReceiveSettings},
      {"during Start/Stop", kIdStartStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DialogHarness h({}, LongBudget());
    h.devices().Set({Port("A (COM1)")});
    h.Start();
    auto& ui = h.ui();
    h.ConnectLan();
    ASSERT_TRUE(h.WaitConnected());
    const std::string on_time = ui.State(kOutputRows[0].on_edit).text;
    h.devices().Set({Port("A (COM1)"), Port("B (COM2)")});
    if (c.pressed != 0) {
      h.sim().SetReplyDelay(1, seconds(5));
      const size_t asked = h.sim().Received().size();
      ui.Click(c.pressed);
      ASSERT_TRUE(h.sim().WaitForReceived(asked + 1, seconds(10)));
    }
    const size_t from = ui.Log().size();
    const auto lost = std::chrono::steady_clock::now();
    h.sim().CloseConnections();
    ASSERT_TRUE(h.WaitBoxes(1));
    EXPECT_LT(std::chrono::steady_clock::now() - lost, seconds(5));
    ASSERT_TRUE(h.WaitDisconnected());
    EXPECT_EQ(ui.MessageBoxes(), std::vector<std::string>{LinkLossText(kLinkAborted)});
    EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
    const std::vector<std::string> log = ui.Log();
    EXPECT_EQ(std::count(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), "reset 1004"),
              1);
    EXPECT_EQ(ui.State(kIdPortList).items, (std::vector<std::string>{"A (COM1)", "B (COM2)"}));
    // The busy display had ended when the box showed.
    const auto box =
        std::find_if(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(),
                     [](const std::string& entry) { return entry.starts_with("box "); });
    const auto busy =
        std::find_if(std::make_reverse_iterator(box), log.rend(),
                     [](const std::string& entry) { return entry.starts_with("show 1051 "); });
    EXPECT_TRUE(busy == log.rend() || *busy == "show 1051 0");
    EXPECT_FALSE(ui.State(kIdBusy).visible);
    EXPECT_TRUE(ui.State(kIdVersion).visible);
    EXPECT_EQ(ui.State(kOutputRows[0].on_edit).text, on_time);
    EXPECT_TRUE(ui.State(kIdConnect).enabled);
    for (const int id : {kIdReceiveSettings, kIdApplySettings, kIdStartStop}) {
      EXPECT_FALSE(ui.State(id).enabled) << id;
    }
  }
}

// The removal of the open port is its loss, with the system's cause; that of another port
// changes nothing while connected.
TEST(LinkLoss, TheRemovalOfTheOpenPortAloneEndsTheConnection) {
  if (!test::kInProcessSerialPort) {
    GTEST_SKIP() << "needs the in-process simulator's pty; under Wine tickwell_exe removes the "
                    "open COM port";
  }
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();
  h.devices().Set({test::DevicePort("Other serial", "/dev/ttyS0"),
                   test::DevicePort("Gateway USB", h.sim().pty_path())});
  h.devices().Change();
  ui.Click(kIdUsb);
  ui.Type(kIdNode, "1");
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitConnected());

  h.devices().Change({.removed_device = "/dev/ttyS0", .removal_cause = ENODEV});
  ASSERT_TRUE(h.Settled());
  EXPECT_EQ(ui.State(kIdConnect).text, "切断");
  EXPECT_EQ(h.link().state(), LinkState::kRunning);

  h.devices().Change({.removed_device = h.sim().pty_path(), .removal_cause = ENODEV});
  ASSERT_TRUE(h.WaitBoxes(1));
  ASSERT_TRUE(h.WaitDisconnected());
  EXPECT_EQ(ui.MessageBoxes(), std::vector<std::string>{LinkLossText(ENODEV)});
  EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
}

}  // namespace
}  // namespace tickwell
