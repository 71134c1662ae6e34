/*
 * Checks the dialog before any connection is made: the state its controls start in, the switch
 * between LAN and USB fields, and what Enter and Escape do. Keys and clicks are queued for the UI
 * thread, so the tests call Sync before they look at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/dialog/dialog_harness.h"

namespace tickwell {
namespace {

using test::DialogHarness;

TEST(DialogStart, ControlsStartAsTheOperatorExpectsThem) {
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();

  EXPECT_TRUE(ui.State(kIdLan).checked);
  EXPECT_FALSE(ui.State(kIdUsb).checked);
  for (const int id : {kIdAddress, kIdPort, kIdNode, kIdLan, kIdUsb, kIdConnect}) {
    EXPECT_TRUE(ui.State(id).enabled) << id;
  }
  // These wait for something first: the port list for the USB choice, the other three for a
  // connection.
  for (const int id : {kIdPortList, kIdReceiveSettings, kIdApplySettings, kIdStartStop}) {
    EXPECT_FALSE(ui.State(id).enabled) << id;
  }
  EXPECT_EQ(ui.State(kIdPort).text, "10003");
  EXPECT_EQ(ui.State(kIdAddress).text, "");
  EXPECT_EQ(ui.State(kIdNode).text, "");
  EXPECT_EQ(ui.State(kIdConnect).text, "接続");
  EXPECT_EQ(ui.State(kIdModelLabel).text, "");
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "");
  EXPECT_FALSE(ui.State(kIdBusy).visible);
  EXPECT_TRUE(ui.State(kIdBusy).marquee);
  EXPECT_EQ(ui.State(kIdBusy).marquee_interval, 0);  // the toolkit's own pace until busy
  EXPECT_EQ(ui.State(kIdVersion).text, "Version 1.00");
  EXPECT_TRUE(ui.State(kIdVersion).visible);
  EXPECT_EQ(ui.State(kIdAddress).limit, 64);
  EXPECT_EQ(ui.State(kIdPort).limit, 5);
  EXPECT_EQ(ui.State(kIdNode).limit, 3);
  // With no node connected yet, the rows are all visible but disabled, labels included, and hold
  // the default time 10.
  for (const OutputRowIds& row : kOutputRows) {
    for (const int id : {row.check, row.on_edit, row.off_edit, row.on_label, row.on_unit,
                         row.off_label, row.off_unit}) {
      EXPECT_TRUE(ui.State(id).visible) << id;
      EXPECT_FALSE(ui.State(id).enabled) << id;
    }
    EXPECT_EQ(ui.State(row.on_edit).text, "10");
    EXPECT_EQ(ui.State(row.off_edit).text, "10");
    EXPECT_EQ(ui.State(row.on_edit).limit, 3);
  }
  const auto log = ui.Log();
  // Stops the test before the indexing below would read past a shorter log. The two icon entries
  // must come before anything else the dialog does.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "icon 128 1");
  EXPECT_EQ(log[1], "icon 128 0");
  EXPECT_TRUE(h.devices().watching());
}

TEST(DialogStart, LanAndUsbChoiceSwitchTheirFields) {
  DialogHarness h;
  // The device has to be there before the start, because an empty port list stays disabled even
  // with USB chosen.
  h.devices().Set({test::Port("Gateway USB (/dev/ttyUSB0)")});
  h.Start();
  auto& ui = h.ui();
  ui.Click(kIdUsb);
  ASSERT_TRUE(ui.Sync());
  EXPECT_FALSE(ui.State(kIdLan).checked);
  EXPECT_FALSE(ui.State(kIdAddress).enabled);
  EXPECT_FALSE(ui.State(kIdPort).enabled);
  EXPECT_TRUE(ui.State(kIdPortList).enabled);
  ui.Click(kIdLan);
  ASSERT_TRUE(ui.Sync());
  EXPECT_TRUE(ui.State(kIdAddress).enabled);
  EXPECT_FALSE(ui.State(kIdPortList).enabled);
}

TEST(DialogStart, EnterDoesNothingAnywhereAndEscapeEndsTheDialog) {
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();
  for (const int focus : {0, int{kIdConnect}, int{kIdNode}, int{kIdAddress}, int{kIdLan}}) {
    ui.Key(focus, kit::kKeyReturn);
  }
  ASSERT_TRUE(ui.Sync());
  EXPECT_TRUE(ui.Running());
  EXPECT_TRUE(ui.MessageBoxes().empty());  // the focused connect button was not pressed
  ui.Key(kIdNode, kit::kKeyEscape);
  // Joining directly, without the harness's End, shows that the Escape sent above was enough. The
  // thread is then no longer joinable, so End does nothing when the harness is destroyed.
  h.ui_thread().join();
  EXPECT_FALSE(ui.Running());
  // Ending while disconnected touched neither the network nor a port.
  EXPECT_TRUE(h.sim().Received().empty());
  // The watch on devices, running since the start, ends with the dialog.
  EXPECT_FALSE(h.devices().watching());
}

}  // namespace
}  // namespace tickwell
