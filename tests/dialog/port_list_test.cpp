/*
 * Runs the whole dialog on fake devices and checks which ports its list shows and which entry it
 * selects after a device change. Set replaces the devices without telling the dialog; Change
 * announces it, and the list is rebuilt from the current set if the dialog is disconnected at that
 * moment. The first test walks a table of before and after sets, the second takes one dialog
 * through connecting, connected and disconnected. Sync comes between Change and the checks,
 * because the dialog handles the change on its own UI thread.
 */
#include <gtest/gtest.h>

#include "tests/dialog/dialog_harness.h"

namespace tickwell {
namespace {

using test::DevicePort;
using test::DialogHarness;
using test::Port;

// The previous port is matched by its device, not its name: with "B (COM2)" chosen before, the
// later "B again (COM2)" is selected at index 1.
TEST(PortList, RefreshChoosesTheUsbPortOrKeepsThePreviousOne) {
  // As the last device this record empties the whole list, COM1 included, whereas the record
  // without a name in an earlier case is merely left out.
  const DeviceRecord no_description{std::nullopt, "Lost (COM9)"};
  const struct {
    const char* what;
    std::vector<DeviceRecord> before;
    int chosen_before;
    std::vector<DeviceRecord> after;
    bool available;
    std::vector<std::string> items;
    int selection;
  } cases[] = {
      {"a USB name wins",
       {},
       -1,
       {Port("Serial (COM1)"), Port("Gateway USB Serial (COM5)")},
       true,
       {"Serial (COM1)", "Gateway USB Serial (COM5)"},
       1},
      {"of several USB names the first wins, over the previous port too",
       {Port("A (COM1)"), Port("B (COM2)")},
       1,
       {Port("B (COM2)"), Port("C USB (COM3)"), Port("D USB (COM4)")},
       true,
       {"B (COM2)", "C USB (COM3)", "D USB (COM4)"},
       1},
      {"without a USB name or a previous port the first entry",
       {},
       -1,
       {Port("A (COM1)"), Port("B (COM2)")},
       true,
       {"A (COM1)", "B (COM2)"},
       0},
      {"lower-case usb is no USB name; the previous port stays chosen",
       {Port("A usb (COM1)"), Port("B (COM2)")},
       1,
       {Port("C (COM3)"), Port("B again (COM2)")},
       true,
       {"C (COM3)", "B again (COM2)"},
       1},
      {"the previous port is gone",
       {Port("A (COM1)"), Port("B (COM2)")},
       1,
       {Port("A (COM1)"), Port("C (COM3)")},
       true,
       {"A (COM1)", "C (COM3)"},
       0},
      {"of several entries for the previous port the last is chosen",
       {Port("A (COM1)"), Port("B (COM2)")},
       1,
       {Port("B one (COM2)"), Port("A (COM1)"), Port("B two (COM2)")},
       true,
       {"B one (COM2)", "A (COM1)", "B two (COM2)"},
       2},
      {"devices without a port designation are left out",
       {},
       -1,
       {Port("Keyboard"),
        Port("Modem (COMx)"),
        {"Serial", std::nullopt},
        DevicePort("P", "/dev/ttyACM0")},
       true,
       {"P (/dev/ttyACM0)"},
       0},
      {"no port at all", {Port("A (COM1)")}, 0, {Port("Keyboard")}, true, {}, -1},
      {"the last device has no readable description",
       {},
       -1,
       {Port("A (COM1)"), no_description},
       true,
       {},
       -1},
      {"the device set cannot be obtained",
       {Port("A (COM1)")},
       0,
       {Port("A (COM1)")},
       false,
       {},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DialogHarness h;
    h.devices().Set(c.before);
    h.Start();
    auto& ui = h.ui();
    // The list is disabled while LAN is chosen, so without this click the check for a disabled
    // empty list would prove nothing.
    ui.Click(kIdUsb);
    if (c.chosen_before >= 0) {
      ui.Choose(kIdPortList, c.chosen_before);
    }
    h.devices().Set(c.after, c.available);
    h.devices().Change();
    ASSERT_TRUE(ui.Sync());
    EXPECT_EQ(ui.State(kIdPortList).items, c.items);
    EXPECT_EQ(ui.State(kIdPortList).selection, c.selection);
    if (c.items.empty()) {
      EXPECT_FALSE(ui.State(kIdPortList).enabled);
    }
  }
}

TEST(PortList, PortChangesCountOnlyWhileDisconnected) {
  Timing long_budget = test::FastTiming();
  long_budget.exchange_budget = std::chrono::seconds(10);  // connecting lasts until the abort
  DialogHarness h({}, long_budget);
  h.devices().Set({Port("A (COM1)")});
  h.Start();
  auto& ui = h.ui();
  const std::vector<std::string> one = {"A (COM1)"};
  const std::vector<std::string> two = {"A (COM1)", "B (COM2)"};

  h.devices().Set({Port("A (COM1)"), Port("B (COM2)")});
  // Connecting: the node has not answered "MD" yet.
  h.sim().SetAnswerLimit(1, 0);
  h.ConnectLan();
  // Once the node has a frame, connecting has begun, and without an answer it cannot finish, so
  // the change below falls inside it.
  ASSERT_TRUE(h.sim().WaitForReceived(1, std::chrono::seconds(10)));
  h.devices().Change();
  ASSERT_TRUE(ui.Sync());
  EXPECT_EQ(ui.State(kIdPortList).items, one);
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitDisconnected());
  h.sim().SetAnswerLimit(1, -1);

  h.ConnectLan();
  ASSERT_TRUE(h.WaitConnected());
  h.devices().Change();
  ASSERT_TRUE(ui.Sync());
  EXPECT_EQ(ui.State(kIdPortList).items, one);

  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitDisconnected());
  EXPECT_EQ(ui.State(kIdPortList).items, one);  // until the next change
  // The changes announced while connecting and connected were dropped, not saved up; COM2 appears
  // with this new one.
  h.devices().Change();
  ASSERT_TRUE(ui.Sync());
  EXPECT_EQ(ui.State(kIdPortList).items, two);
}

}  // namespace
}  // namespace tickwell
