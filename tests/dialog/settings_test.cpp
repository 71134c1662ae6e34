#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "tests/dialog/dialog_harness.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;
using test::DialogHarness;
using test::Eventually;
using test::InSequence;

// The tests differ in the model alone, which sets the number of outputs: two for model 8, at least
// five for model 1.
sim::NodeConfig Node(int model) {
  return {.address = 1, .model = model, .extended = std::nullopt, .id = 3};
}

// InSequence wants these entries directly after one another, so another order, or any log entry in
// between, fails the test.
const std::vector<std::string> kButtonsOff = {"enable 1001 0", "enable 1016 0", "enable 1015 0"};
const std::vector<std::string> kButtonsOn = {"enable 1001 1", "enable 1016 1", "enable 1015 1"};

// The harness is held by pointer because its nodes and timing are known only in the test;
// destroying it ends the dialog and joins its UI thread.
class SettingsTest : public ::testing::Test {
 protected:
  void Connect(int model, Timing timing = test::FastTiming()) {
    h_ = std::make_unique<DialogHarness>(std::vector<sim::NodeConfig>{Node(model)}, timing);
    h_->Start();
    h_->ConnectLan();
    ASSERT_TRUE(h_->WaitConnected());
    h_->sim().ClearReceived();
  }

  // Waits for at least count frames but returns all that have arrived, so comparing the whole list
  // also catches a surplus frame received by then. The wait is an EXPECT because a fatal assertion
  // cannot be used in a function that returns a value; after a time-out the caller compares what
  // is there.
  std::vector<std::string> ReceivedAfter(size_t count) {
    EXPECT_TRUE(h_->sim().WaitForReceived(count, std::chrono::seconds(10)));
    return h_->sim().Received();
  }

  std::unique_ptr<DialogHarness> h_;
};

TEST_F(SettingsTest, ReadAgainThenApplyWithTheExactFrames) {
  Connect(8);  // two outputs
  auto& ui = h_->ui();
  auto& sim = h_->sim();
  sim.SetChannel(1, 0, {.enabled = 1, .on_time = 100, .off_time = 200});
  sim.SetChannel(1, 1, {.enabled = 0, .on_time = 1, .off_time = 255});
  sim.SetRunning(1, true);
  ui.Click(kOutputRows[1].check);  // checked here, not at the node

  ui.Click(kIdReceiveSettings);
  // One OJ, one OH, then an OI for each of the two outputs, whose last character counts up from
  // the space: ' ' for the first, '!' for the second.
  EXPECT_EQ(ReceivedAfter(4), (std::vector<std::string>{"01OJ", "01OH", "01OI ", "01OI!"}));
  ASSERT_TRUE(h_->WaitSettingsButtons());
  ASSERT_TRUE(Eventually([&] { return ui.State(kOutputRows[0].on_edit).text == "100"; }));
  EXPECT_TRUE(ui.State(kOutputRows[0].check).checked);
  EXPECT_EQ(ui.State(kOutputRows[0].off_edit).text, "200");
  EXPECT_FALSE(ui.State(kOutputRows[1].check).checked);
  EXPECT_EQ(ui.State(kOutputRows[1].off_edit).text, "255");
  // The edits and labels follow the new check marks, and the running state is the node's.
  for (const int id : {kOutputRows[0].on_edit, kOutputRows[0].off_edit, kOutputRows[0].off_unit}) {
    EXPECT_TRUE(ui.State(id).enabled) << id;
  }
  for (const int id : {kOutputRows[1].on_edit, kOutputRows[1].off_edit, kOutputRows[1].on_label}) {
    EXPECT_FALSE(ui.State(id).enabled) << id;
  }
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "Active");
  EXPECT_EQ(ui.State(kOutputRows[2].on_edit).text, "10");  // not shown, not touched
  EXPECT_TRUE(InSequence(ui.Log(), kButtonsOff));
  EXPECT_TRUE(InSequence(ui.Log(), kButtonsOn));

  sim.ClearReceived();
  ui.Click(kOutputRows[1].check);
  // The blanks around the number are accepted: the frame below carries 07.
  ui.Type(kOutputRows[0].on_edit, " 7 ");
  ui.Type(kOutputRows[1].on_edit, "10");
  ui.Click(kOutputRows[0].check);  // unchecked: disabled at the node, its times sent all the same
  // Every frame of the write leaves with the busy indicator in the version label's place.
  std::mutex mutex;
  std::vector<bool> busy_at_send;
  // The tap looks at the controls at the moment of sending, since afterwards the busy display is
  // gone again. The mutex is needed because frames are not sent from the test's thread.
  h_->link().SetFrameTap([&](FrameDirection direction, std::string_view) {
    if (direction == FrameDirection::kSent) {
      const bool busy = ui.State(kIdBusy).visible && !ui.State(kIdVersion).visible;
      std::lock_guard lock(mutex);
      busy_at_send.push_back(busy);
    }
  });
  ui.Click(kIdApplySettings);
  // OC carries the check marks as bits added to a space: only the second row is checked, so 0x20 +
  // 2 gives the quote character. Each OT names its output and then the on and off times as two hex
  // digits each: 7 and 200 become 07C8, 10 and 255 become 0AFF.
  EXPECT_EQ(ReceivedAfter(3), (std::vector<std::string>{"01OC\" ", "01OT 07C8", "01OT!0AFF"}));
  ASSERT_TRUE(h_->WaitBoxes(1));
  // The tap refers to the local mutex and vector, so it is removed before the vector is read
  // without the lock and before both go out of scope.
  h_->link().SetFrameTap({});
  EXPECT_EQ(busy_at_send, std::vector<bool>(3, true));
  EXPECT_FALSE(ui.State(kIdBusy).visible);
  EXPECT_EQ(ui.MessageBoxes().back(), "設定を反映しました。");
  ASSERT_TRUE(h_->WaitSettingsButtons());
  EXPECT_EQ(sim.Channel(1, 0).enabled, 0);
  EXPECT_EQ(sim.Channel(1, 0).on_time, 7);
  EXPECT_EQ(sim.Channel(1, 1).enabled, 1);
  EXPECT_EQ(sim.Channel(1, 1).on_time, 10);
  EXPECT_EQ(ui.OffThreadCalls(), 0);
}

TEST_F(SettingsTest, TimesOutsideOneTo255AreRefusedBeforeAnythingIsSent) {
  Connect(1);
  auto& ui = h_->ui();
  // A click toggles, so the mark must be read first, and Sync makes sure that earlier clicks are
  // already in it.
  const auto set_checked = [&](const OutputRowIds& row, bool checked) {
    ASSERT_TRUE(ui.Sync());
    if (ui.State(row.check).checked != checked) {
      ui.Click(row.check);
    }
  };
  const struct {
    int row;
    bool on;
    const char* text;
    bool unchecked;  // a row whose edits are disabled is read all the same
  } cases[] = {
      {0, true, "", false},   {1, false, "256", false}, {2, true, "0", false},
      {3, true, "-1", false}, {4, false, " ", true},
  };
  size_t boxes = 0;
  for (const auto& c : cases) {
    const OutputRowIds& row = kOutputRows[c.row];
    const int edit = c.on ? row.on_edit : row.off_edit;
    set_checked(row, true);
    ui.Type(edit, c.text);
    // The text goes in while the row is checked, as its edits are disabled otherwise; only then is
    // the fifth row unchecked.
    set_checked(row, !c.unchecked);
    ASSERT_TRUE(ui.Sync());
    // Entries from here on belong to this click. None may show control 1051, the busy indicator:
    // the refusal comes before the busy display starts.
    const size_t log_size = ui.Log().size();
    ui.Click(kIdApplySettings);
    ASSERT_TRUE(h_->WaitBoxes(++boxes));
    ASSERT_TRUE(h_->WaitSettingsButtons());
    EXPECT_EQ(ui.MessageBoxes().back(), "1-255の範囲で設定してください。") << c.text;
    EXPECT_EQ(ui.State(edit).text, c.text);  // the row keeps what was typed
    const auto log = ui.Log();
    EXPECT_EQ(std::count(log.begin() + static_cast<long>(log_size), log.end(), "show 1051 1"), 0);
    set_checked(row, true);
    // A valid time goes back in, or this row would have the following cases refused as well.
    ui.Type(edit, "10");
  }
  EXPECT_TRUE(h_->sim().Received().empty());

  // 255 is the largest time, sent as FF.
  ui.Type(kOutputRows[0].on_edit, "255");
  ui.Click(kIdApplySettings);
  // Index 0 is the OC frame, so index 1 holds the first output's times: 255 as FF and the
  // untouched 10 as 0A.
  EXPECT_EQ(ReceivedAfter(6)[1], "01OT FF0A");
  ASSERT_TRUE(h_->WaitBoxes(++boxes));
  EXPECT_EQ(ui.MessageBoxes().back(), "設定を反映しました。");
}

TEST_F(SettingsTest, RowsBeyondTheNodesOutputsAreNeitherCheckedNorSent) {
  // Node 1 leaves its third row with a time of 0 and its fifth checked; node 2 has two outputs.
  h_ = std::make_unique<DialogHarness>(std::vector<sim::NodeConfig>{
      Node(1), {.address = 2, .model = 8, .extended = std::nullopt, .id = 3}});
  auto& ui = h_->ui();
  auto& sim = h_->sim();
  // Either leftover would spoil the write to node 2 if hidden rows counted: the 0 would be refused
  // as out of range, and the fifth row's mark would enter the OC frame.
  sim.SetChannel(1, 2, {.enabled = 0, .on_time = 0, .off_time = 5});
  sim.SetChannel(1, 4, {.enabled = 1, .on_time = 5, .off_time = 5});
  sim.SetChannel(2, 0, {.enabled = 1, .on_time = 3, .off_time = 4});
  sim.SetChannel(2, 1, {.enabled = 0, .on_time = 6, .off_time = 7});
  h_->Start();
  h_->ConnectLan("1");
  ASSERT_TRUE(h_->WaitConnected());
  ui.Click(kIdConnect);
  ASSERT_TRUE(h_->WaitDisconnected());
  h_->ConnectLan("2");
  ASSERT_TRUE(h_->WaitConnected());
  // Connecting to node 2 leaves node 1's values in the hidden rows. These are preconditions:
  // without the leftovers the frames below would prove nothing.
  ASSERT_EQ(ui.State(kOutputRows[2].on_edit).text, "0");
  ASSERT_TRUE(ui.State(kOutputRows[4].check).checked);
  ASSERT_FALSE(ui.State(kOutputRows[4].check).visible);

  sim.ClearReceived();
  ui.Click(kIdApplySettings);
  ASSERT_TRUE(h_->WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().back(), "設定を反映しました。");
  EXPECT_EQ(sim.Received(), (std::vector<std::string>{"02OC! ", "02OT 0304", "02OT!0607"}));
}

TEST_F(SettingsTest, FailedReadLeavesTheRowsAndTheLink) {
  Connect(1);
  auto& ui = h_->ui();
  h_->sim().SetSilent(1, true);
  // The node now differs from the 10 on display, so a row changed in spite of the failure would be
  // noticed.
  h_->sim().SetChannel(1, 0, {.enabled = 1, .on_time = 99, .off_time = 99});
  ui.Click(kIdReceiveSettings);
  ASSERT_TRUE(h_->WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
  ASSERT_TRUE(h_->WaitSettingsButtons());
  EXPECT_EQ(ui.State(kOutputRows[0].on_edit).text, "10");
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "Non-active");
  EXPECT_EQ(h_->link().state(), LinkState::kRunning);
  EXPECT_FALSE(ui.State(kIdBusy).visible);
}

TEST_F(SettingsTest, FailedWriteStopsAtTheFailingCommand) {
  Connect(3);
  auto& ui = h_->ui();
  // With no answer the write ends after its first frame; with one answer the second frame is the
  // one that times out. So answered + 1 frames arrive, with neither a repeat nor a later command,
  // and the box count happens to follow the same sum.
  for (const int answered : {0, 1}) {
    SCOPED_TRACE(answered);
    h_->sim().ClearReceived();
    h_->sim().SetAnswerLimit(1, answered);
    ui.Click(kIdApplySettings);
    ASSERT_TRUE(h_->WaitBoxes(static_cast<size_t>(answered) + 1));
    EXPECT_EQ(ui.MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
    ASSERT_TRUE(h_->WaitSettingsButtons());
    EXPECT_EQ(h_->sim().Received().size(), static_cast<size_t>(answered) + 1);
    EXPECT_FALSE(ui.State(kIdBusy).visible);
  }
  EXPECT_EQ(h_->link().state(), LinkState::kRunning);
}

TEST_F(SettingsTest, StartStopBothWaysAndItsTimeOut) {
  Connect(1);
  auto& ui = h_->ui();
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "Non-active");
  ui.Click(kIdStartStop);
  EXPECT_EQ(ReceivedAfter(1).back(), "01OL(");
  ASSERT_TRUE(h_->WaitText(kIdRunningLabel, "Active"));
  EXPECT_TRUE(h_->sim().Running(1));
  ASSERT_TRUE(h_->Settled());  // the button is back once the worker has ended
  ui.Click(kIdStartStop);
  EXPECT_EQ(ReceivedAfter(2).back(), "01OL ");
  ASSERT_TRUE(h_->WaitText(kIdRunningLabel, "Non-active"));
  EXPECT_FALSE(h_->sim().Running(1));
  ASSERT_TRUE(h_->Settled());

  h_->sim().SetSilent(1, true);
  ui.Click(kIdStartStop);
  ASSERT_TRUE(h_->WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
  ASSERT_TRUE(h_->Settled());
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "Non-active");
  h_->sim().SetSilent(1, false);
  ui.Click(kIdStartStop);
  // The unanswered start was received too, which makes this the fourth frame.
  EXPECT_EQ(ReceivedAfter(4).back(), "01OL(");  // still a start: the flag did not change
}

TEST_F(SettingsTest, StartStopWaitsOffTheWindowsThreadWithItsButtonAndTheDisconnectOff) {
  Connect(1);
  auto& ui = h_->ui();
  h_->sim().SetReplyDelay(1, milliseconds(300));
  ui.Click(kIdStartStop);
  ASSERT_TRUE(h_->sim().WaitForReceived(1, std::chrono::seconds(10)));
  // The window answers meanwhile, and refuses a second Start/Stop and a disconnect, also once a
  // check box has updated the controls.
  const auto asked = std::chrono::steady_clock::now();
  ui.Click(kOutputRows[0].check);
  ASSERT_TRUE(ui.Sync());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, milliseconds(200));
  EXPECT_FALSE(ui.State(kIdStartStop).enabled);
  EXPECT_FALSE(ui.State(kIdConnect).enabled);
  EXPECT_TRUE(ui.State(kIdReceiveSettings).enabled);
  ui.Click(kIdStartStop);
  ui.Click(kIdConnect);
  ASSERT_TRUE(h_->WaitText(kIdRunningLabel, "Active"));
  ASSERT_TRUE(h_->Settled());
  EXPECT_TRUE(ui.State(kIdStartStop).enabled);
  EXPECT_TRUE(ui.State(kIdConnect).enabled);
  EXPECT_EQ(ui.State(kIdConnect).text, "切断");
  EXPECT_EQ(h_->sim().Received(), std::vector<std::string>{"01OL("});
}

TEST_F(SettingsTest, ASettingsWorkerKeepsReadApplyAndTheDisconnectOffTillItEnds) {
  const struct {
    int button;
    size_t frames;
  } cases[] = {{kIdReceiveSettings, 4}, {kIdApplySettings, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Connect(8);  // two outputs
    auto& ui = h_->ui();
    h_->sim().SetReplyDelay(1, milliseconds(150));
    ui.Click(c.button);
    ASSERT_TRUE(h_->sim().WaitForReceived(1, std::chrono::seconds(10)));
    // A check box updates the controls meanwhile; the worker's buttons stay off all the same.
    ui.Click(kOutputRows[0].check);
    ASSERT_TRUE(ui.Sync());
    for (const int id : {kIdReceiveSettings, kIdApplySettings, kIdConnect}) {
      EXPECT_FALSE(ui.State(id).enabled) << id;
    }
    ui.Click(c.button);
    ASSERT_TRUE(h_->WaitSettingsButtons());
    EXPECT_EQ(h_->sim().Received().size(), c.frames);
    EXPECT_TRUE(ui.State(kIdReceiveSettings).enabled);
    EXPECT_TRUE(ui.State(kIdApplySettings).enabled);
  }
}

TEST_F(SettingsTest, StartStopDuringASlowReadTakesATurnOfItsOwnAndHoldsTheDisconnectTillBothEnd) {
  const struct {
    size_t read_frames;  // the read's frames the node has when Start/Stop is pressed
    std::vector<std::string> frames;
  } cases[] = {
      // The read's exchange in flight ends first, then the start, then the rest of the read.
      {1,
       {"tx OJ", "rx oj", "tx OL", "rx ol", "tx OH", "rx oh", "tx OI", "rx oi", "tx OI", "rx oi"}},
      // Pressed during the read's last exchange: the read ends while the start still waits.
      {4,
       {"tx OJ", "rx oj", "tx OH", "rx oh", "tx OI", "rx oi", "tx OI", "rx oi", "tx OL", "rx ol"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read_frames);
    Connect(8);  // two outputs
    auto& ui = h_->ui();
    auto& sim = h_->sim();
    sim.SetChannel(1, 0, {.enabled = 1, .on_time = 100, .off_time = 200});
    sim.SetChannel(1, 1, {.enabled = 1, .on_time = 3, .off_time = 4});
    sim.SetReplyDelay(1, milliseconds(150));
    std::mutex mutex;
    std::vector<std::string> frames;
    h_->link().SetFrameTap([&](FrameDirection direction, std::string_view frame) {
      const char* way = direction == FrameDirection::kSent       ? "tx "
                        : direction == FrameDirection::kReceived ? "rx "
                                                                 : "stale ";
      std::lock_guard lock(mutex);
      frames.push_back(way + std::string(frame.substr(2, 2)));
    });
    const size_t from = ui.Log().size();
    ui.Click(kIdReceiveSettings);
    ASSERT_TRUE(sim.WaitForReceived(c.read_frames, std::chrono::seconds(10)));
    ui.Click(kIdStartStop);
    ASSERT_TRUE(h_->WaitSettingsButtons());
    ASSERT_TRUE(h_->WaitText(kIdRunningLabel, "Active"));
    h_->link().SetFrameTap({});
    EXPECT_EQ(frames, c.frames);
    // 1001 comes back once, when the later of the two has ended.
    const auto log = ui.Log();
    EXPECT_EQ(std::count(log.begin() + static_cast<long>(from), log.end(), "enable 1001 1"), 1);
    EXPECT_TRUE(ui.State(kIdStartStop).enabled);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.State(kOutputRows[0].on_edit).text, "100");
    EXPECT_EQ(ui.State(kOutputRows[0].off_edit).text, "200");
    EXPECT_EQ(ui.State(kOutputRows[1].on_edit).text, "3");
    EXPECT_EQ(ui.State(kOutputRows[1].off_edit).text, "4");
    EXPECT_TRUE(sim.Running(1));
    h_.reset();
  }
}

TEST_F(SettingsTest, FailedStartStopEndsTheBusyDisplay) {
  // A worker's busy display may be up while the start waits: the failure ends it before its
  // message.
  Connect(8);
  auto& ui = h_->ui();
  h_->sim().SetSilent(1, true);
  ui.Click(kIdStartStop);
  ASSERT_TRUE(h_->WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().front(), "通信エラー : 20003(タイムアウト)");
  EXPECT_EQ(test::TwoBeforeBox(ui.Log()), test::kBusyEnds);
  EXPECT_EQ(ui.State(kIdRunningLabel).text, "Non-active");
}

TEST_F(SettingsTest, AFailedSendEndsTheBusyDisplayBeforeItsMessage) {
  Connect(8);
  auto& ui = h_->ui();
  h_->link().CloseLink();  // every frame from now on fails to send
  size_t boxes = 0;
  for (const int button : {kIdReceiveSettings, kIdApplySettings, kIdStartStop}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(h_->Settled());
    // Taken once the previous worker has ended, so the search below finds this button's message
    // box and not an earlier one.
    const size_t from = ui.Log().size();
    ui.Click(button);
    ASSERT_TRUE(h_->WaitBoxes(++boxes));
    EXPECT_EQ(ui.MessageBoxes().back(), "通信エラー : 20001(多重接続)");
    EXPECT_EQ(test::TwoBeforeBox(ui.Log(), from), test::kBusyEnds);
  }
  EXPECT_TRUE(h_->sim().Received().empty());
}

}  // namespace
}  // namespace tickwell
