// A gateway that goes away: the dialog closes the link, returns to Disconnected as "切断" leaves
// it, says why in one box and offers the ports present now, within a second, whatever it was doing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "link/link_errors.h"
#include "tests/dialog/dialog_harness.h"
#include "ui/control_table.h"
#include "ui/link_loss_text.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;
using test::DialogHarness;
using test::Eventually;
using Clock = std::chrono::steady_clock;

constexpr milliseconds kNoticeLimit{1000};

// Every control of the dialog as the operator sees it, but the port list, whose entries differ.
std::map<int, std::string> Appearance(kit::memory::MemoryBackend& ui) {
  std::map<int, std::string> seen;
  for (const kit::ControlTemplate& control : MainDialogTemplate().controls) {
    if (control.id == kIdPortList) {
      continue;
    }
    const kit::memory::ControlState state = ui.State(control.id);
    seen[control.id] = state.text + (state.enabled ? " enabled" : " disabled") +
                       (state.visible ? " shown" : " hidden") + (state.checked ? " checked" : "");
  }
  return seen;
}

// Descriptors of this process open on path.
int DescriptorsOn(const std::string& path) {
  int count = 0;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) == path) {
      ++count;
    }
  }
  return count;
}

struct Gateway {
  bool usb;
};

void Connect(DialogHarness& h, const Gateway& gateway) {
  if (!gateway.usb) {
    h.ConnectLan();
    return;
  }
  h.ui().Click(kIdUsb);
  h.ui().Type(kIdNode, "1");
  h.ui().Click(kIdConnect);
}

// The pty of the simulator is the one port, until the loss's rebuilt list offers another.
void OfferThePty(DialogHarness& h) {
  h.devices().Set({test::DevicePort("Gateway USB", h.sim().pty_path())});
  h.devices().Change();
  ASSERT_TRUE(h.ui().Sync());
}

TEST(LinkLoss, EachCauseDisconnectsWithinASecondWithOneBoxAndTheListRebuilt) {
  const struct {
    const char* name;
    Gateway gateway;
    // Makes the loss; returns the cause the box must give.
    std::function<int(DialogHarness&)> lose;
    int left_on_pty;  // the simulator's own end, while it runs
  } cases[] = {
      {"the end of the TCP stream",
       {false},
       [](DialogHarness& h) {
         h.sim().CloseConnections();
         return kLinkAborted;
       },
       0},
      {"a TCP reset",
       {false},
       [](DialogHarness& h) {
         h.sim().ResetConnections();
         return test::ResetCause();
       },
       0},
      {"a pty hung up",
       {true},
       [](DialogHarness& h) {
         h.sim().Stop();
         return EIO;
       },
       0},
      {"the open port removed",
       {true},
       [](DialogHarness& h) {
         h.devices().Change({.removed_device = h.sim().pty_path(), .removal_cause = ENODEV});
         return ENODEV;
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.gateway.usb && !test::kInProcessSerialPort) {
      continue;  // the Windows build's USB loss runs through Tickwell.exe's COM port test
    }
    DialogHarness h;
    h.Start();
    auto& ui = h.ui();
    OfferThePty(h);
    // Before any connection, so that the simulator holds none of its own.
    const int descriptors = test::OpenDescriptors();
    // What "切断" leaves, to compare the loss with.
    Connect(h, c.gateway);
    ASSERT_TRUE(h.WaitConnected());
    ui.Click(kIdConnect);
    ASSERT_TRUE(h.WaitDisconnected());
    const std::map<int, std::string> after_disconnect = Appearance(ui);

    const std::string pty = h.sim().pty_path();
    Connect(h, c.gateway);
    ASSERT_TRUE(h.WaitConnected());
    ASSERT_TRUE(ui.MessageBoxes().empty());
    // A port plugged in meanwhile, which the list shows once rebuilt; the pty stays listed
    // where it is still there, as one the system does not list.
    h.devices().Set({test::DevicePort("Other USB", "/dev/ttyUSB7")});
    const size_t log_before = ui.Log().size();
    const auto lost = Clock::now();
    const int cause = c.lose(h);
    ASSERT_TRUE(h.WaitBoxes(1));
    EXPECT_LT(Clock::now() - lost, kNoticeLimit);
    ASSERT_TRUE(h.WaitDisconnected());
    EXPECT_EQ(ui.MessageBoxes(), std::vector<std::string>{LinkLossText(cause)});
    EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
    EXPECT_EQ(Appearance(ui), after_disconnect);
    EXPECT_EQ(ui.State(kIdPortList).items, std::vector<std::string>{"Other USB (/dev/ttyUSB7)"});
    const std::vector<std::string> log = ui.Log();
    EXPECT_EQ(std::count(log.begin() + static_cast<std::ptrdiff_t>(log_before), log.end(),
                         "reset " + std::to_string(kIdPortList)),
              1);
    if (c.gateway.usb) {
      EXPECT_EQ(DescriptorsOn(pty), c.left_on_pty);
    } else {
      // The simulator lets its ends go in its own time.
      EXPECT_TRUE(
          Eventually([&] { return test::OpenDescriptors() == descriptors; }, milliseconds(2000)))
          << test::OpenDescriptors() << " descriptors, " << descriptors << " before";
    }
  }
}

// A removal of another port is no loss: the list waits for the disconnect, as before.
TEST(LinkLoss, TheRemovalOfAnotherPortChangesNothingWhileConnected) {
  if (!test::kInProcessSerialPort) {
    GTEST_SKIP() << "needs the in-process simulator's pty";
  }
  DialogHarness h;
  h.Start();
  OfferThePty(h);
  Connect(h, {true});
  ASSERT_TRUE(h.WaitConnected());
  h.devices().Change({.removed_device = "/dev/ttyUSB7", .removal_cause = ENODEV});
  ASSERT_TRUE(h.Settled());
  EXPECT_EQ(h.ui().State(kIdConnect).text, "切断");
  EXPECT_EQ(h.link().state(), LinkState::kRunning);
  EXPECT_TRUE(h.ui().MessageBoxes().empty());
}

// While an exchange waits for a reply that comes 5 s late, the gateway goes: the exchange ends
// with the loss at once, its own failure is not shown, and the controls are those of
// Disconnected once its worker has ended.
TEST(LinkLoss, AnExchangeInFlightEndsAtOnceAndTheLossIsToldOnce) {
  const struct {
    const char* name;
    int button;  // 0: the connect's own exchange
  } cases[] = {
      {"a settings read", kIdReceiveSettings},
      {"a settings write", kIdApplySettings},
      {"Start/Stop", kIdStartStop},
      {"the connect", 0},
  };
  Timing production_budget = test::FastTiming();
  production_budget.exchange_budget = Timing{}.exchange_budget;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogHarness h({}, production_budget);
    h.Start();
    auto& ui = h.ui();
    if (c.button != 0) {
      h.ConnectLan();
      ASSERT_TRUE(h.WaitConnected());
    }
    h.sim().ClearReceived();
    h.sim().SetReplyDelay(1, milliseconds(5000));
    if (c.button != 0) {
      ui.Click(c.button);
    } else {
      h.ConnectLan();
    }
    ASSERT_TRUE(h.sim().WaitForReceived(1, milliseconds(2000)));
    h.devices().Set({test::DevicePort("Other USB", "/dev/ttyUSB7")});
    const auto lost = Clock::now();
    h.sim().CloseConnections();
    ASSERT_TRUE(h.WaitBoxes(1));
    EXPECT_LT(Clock::now() - lost, kNoticeLimit);
    ASSERT_TRUE(h.WaitDisconnected());
    EXPECT_LT(Clock::now() - lost, kNoticeLimit);
    EXPECT_EQ(ui.MessageBoxes(), std::vector<std::string>{LinkLossText(kLinkAborted)});
    EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
    // The busy display had ended when the box showed; the connect's failure ends it after its
    // message, as every failed exchange of the connect does.
    const std::vector<std::string> log = ui.Log();
    const auto box = std::find_if(
        log.begin(), log.end(), [](const std::string& entry) { return entry.starts_with("box "); });
    const auto busy =
        std::find_if(std::make_reverse_iterator(box), log.rend(), [](const std::string& entry) {
          return entry.starts_with("show " + std::to_string(kIdBusy));
        });
    EXPECT_TRUE(c.button == 0 || busy == log.rend() ||
                *busy == "show " + std::to_string(kIdBusy) + " 0");
    EXPECT_EQ(h.sim().Received().size(), 1u);  // nothing more was sent
    EXPECT_TRUE(ui.State(kIdConnect).enabled);
    EXPECT_EQ(ui.State(kIdConnect).text, "接続");
    for (const int id : {kIdReceiveSettings, kIdApplySettings, kIdStartStop}) {
      EXPECT_FALSE(ui.State(id).enabled) << id;
    }
    EXPECT_FALSE(ui.State(kIdBusy).visible);
    EXPECT_EQ(ui.State(kIdPortList).items, std::vector<std::string>{"Other USB (/dev/ttyUSB7)"});
    // And the port is free again: a new connect to the gateway, now prompt, works.
    h.sim().SetReplyDelay(1, milliseconds(0));
    h.ConnectLan();
    ASSERT_TRUE(h.WaitConnected());
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
  }
}

}  // namespace
}  // namespace tickwell
