/*
 * Drives the dialog as a user would, typing an address, port and node and pressing the connect
 * button, against a simulated gateway that can limit or withhold its answers. A press starts a
 * worker that opens the link, asks the node for its model and reads the settings, while the
 * window's thread owns the controls. Tests therefore wait for a box, a caption or a received frame
 * before they look at the controls, the link's state or the log. The same button aborts a running
 * connect and disconnects a finished one.
 */
#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "tests/dialog/dialog_harness.h"
#include "tests/support/loopback_listener.h"

namespace tickwell {
namespace {

using test::DialogHarness;
using test::Eventually;
using test::InSequence;

// The default id is the 3 seen in labels such as "KX-101     ID : 3".
sim::NodeConfig Node(int address, int model, int id = 3) {
  return {.address = address, .model = model, .extended = std::nullopt, .id = id};
}

TEST(Connect, InputErrorsAreRefusedWithTheirMessage) {
  const struct {
    const char* address;
    const char* port;
    const char* node;
    const char* message;
  } cases[] = {
      {"", "10003", "1", "LAN接続の場合、接続先アドレスを設定してください。"},
      {" \t ", "10003", "1", "LAN接続の場合、接続先アドレスを設定してください。"},
      {"127.0.0.1", "", "1", "LAN接続の場合、接続先ポートを設定してください。"},
      {"127.0.0.1", " \t ", "1", "LAN接続の場合、接続先ポートを設定してください。"},
      {"127.0.0.1", "10003", "", "宛先ノードが正しくありません。"},
      {"127.0.0.1", "10003", "  ", "宛先ノードが正しくありません。"},
      {"127.0.0.1", "10003", "255", "宛先ノードが正しくありません。"},
      {"127.0.0.1", "10003", "-1", "宛先ノードが正しくありません。"},
  };
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();
  size_t boxes = 0;
  // One dialog takes all the cases in turn, so each also shows that the refusal before it left the
  // controls usable.
  for (const auto& c : cases) {
    ui.Type(kIdAddress, c.address);
    ui.Type(kIdPort, c.port);
    ui.Type(kIdNode, c.node);
    ui.Click(kIdConnect);
    ASSERT_TRUE(ui.Sync());
    // Exactly one box more per case; stopping here also keeps back() off an empty list.
    ASSERT_EQ(ui.MessageBoxes().size(), ++boxes);
    EXPECT_EQ(ui.MessageBoxes().back(), c.message) << c.address << "|" << c.port << "|" << c.node;
    EXPECT_EQ(h.link().state(), LinkState::kClosed);
    EXPECT_EQ(ui.State(kIdConnect).text, "接続");
    EXPECT_TRUE(ui.State(kIdNode).enabled);
  }
  EXPECT_EQ(ui.LastCaption(), "dialog_tests");

  // USB without any port: the list is empty and disabled, and nothing is chosen.
  ui.Click(kIdUsb);
  ui.Type(kIdNode, "1");
  ui.Click(kIdConnect);
  ASSERT_TRUE(ui.Sync());
  EXPECT_EQ(ui.MessageBoxes().back(), "接続先を選択してください。");
  EXPECT_TRUE(h.sim().Received().empty());
}

TEST(Connect, NodeTextIsTrimmedAndReadUpToItsFirstNonDigit) {
  // Frames carry the address as two uppercase hex digits, so 12 goes out as 0C and 254 as FE. The
  // text "x" has no digit and reads as 0, unlike blank text, which is refused.
  const struct {
    const char* text;
    const char* address;
  } cases[] = {{" 12", "0C"}, {"12a", "0C"}, {"x", "00"}, {"254", "FE"}, {"+7", "07"}};
  DialogHarness h({Node(0, 1), Node(7, 1), Node(12, 1), Node(254, 1)});
  h.Start();
  for (const auto& c : cases) {
    // Makes front() the first frame of this connection, not of the one before.
    h.sim().ClearReceived();
    h.ConnectLan(c.text);
    ASSERT_TRUE(h.WaitConnected()) << c.text;
    EXPECT_EQ(h.sim().Received().front(), std::string(c.address) + "MD");
    // Pressed while connected, the button disconnects, which the next case needs.
    h.ui().Click(kIdConnect);
    ASSERT_TRUE(h.WaitDisconnected());
  }
}

TEST(Connect, ModelsWithFiveThreeAndTwoOutputs) {
  const struct {
    int model;
    int outputs;
    const char* label;
  } cases[] = {
      {1, 5, "KX-101     ID : 3"}, {3, 3, "KX-103     ID : 3"}, {8, 2, "KX-108     ID : 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DialogHarness h({Node(1, c.model)});
    for (int ch = 0; ch < 5; ++ch) {
      // Odd indexes are on and every number differs, from 11/250 to 15/254, so a mixed-up row or a
      // swapped on and off time would show.
      h.sim().SetChannel(1, ch, {.enabled = ch % 2, .on_time = 11 + ch, .off_time = 250 + ch});
    }
    h.sim().SetRunning(1, true);
    h.Start();
    auto& ui = h.ui();
    h.ConnectLan();
    ASSERT_TRUE(h.WaitConnected());
    EXPECT_EQ(ui.State(kIdModelLabel).text, c.label);
    EXPECT_EQ(ui.State(kIdRunningLabel).text, "Active");

    std::vector<std::string> expected = {"01MD", "01OJ", "01OH"};
    for (int ch = 0; ch < c.outputs; ++ch) {
      // Outputs are numbered from 0x20: three of them give a space, an exclamation mark and a
      // double quote.
      expected.push_back("01OI" + std::string(1, static_cast<char>(0x20 + ch)));
    }
    EXPECT_EQ(h.sim().Received(), expected);

    for (int k = 0; k < 5; ++k) {
      const OutputRowIds& row = kOutputRows[k];
      const bool shown = k < c.outputs;
      for (const int id : {row.check, row.on_edit, row.off_edit, row.on_label, row.off_unit}) {
        EXPECT_EQ(ui.State(id).visible, shown) << k << " " << id;
      }
      if (shown) {
        EXPECT_EQ(ui.State(row.check).checked, k % 2 == 1) << k;
        EXPECT_TRUE(ui.State(row.check).enabled);
        // Every shown row can be switched, but its times can be edited only while it is on.
        EXPECT_EQ(ui.State(row.on_edit).enabled, k % 2 == 1) << k;
        EXPECT_EQ(ui.State(row.on_edit).text, std::to_string(11 + k));
        EXPECT_EQ(ui.State(row.off_edit).text, std::to_string(250 + k));
      } else {
        EXPECT_EQ(ui.State(row.on_edit).text, "10");  // rows beyond the model keep their texts
      }
    }
    for (const int id : {kIdNode, kIdLan, kIdUsb, kIdAddress, kIdPort, kIdPortList}) {
      EXPECT_FALSE(ui.State(id).enabled) << id;
    }
    EXPECT_TRUE(ui.State(kIdNodeLabel).enabled);
    // The log names controls by number. The inputs are locked before the button turns into 中断, so
    // by the time an abort is offered they can no longer be changed.
    const auto log = ui.Log();
    EXPECT_TRUE(InSequence(log, {"enable 1000 0", "enable 1003 0", "enable 1005 0", "enable 1010 0",
                                 "enable 1011 0", "enable 1004 0", "text 1001 中断"}));
    EXPECT_TRUE(InSequence(log, {"show 1070 0", "show 1051 1", "marquee 1051 1 2"}));

    // Unchecking a row disables its edits and labels at once.
    if (c.outputs >= 2) {
      // Index 1 was read as on, so this click clears the check.
      ui.Click(kOutputRows[1].check);
      ASSERT_TRUE(ui.Sync());
      EXPECT_FALSE(ui.State(kOutputRows[1].on_edit).enabled);
      EXPECT_FALSE(ui.State(kOutputRows[1].on_label).enabled);
    }

    ui.Click(kIdConnect);
    ASSERT_TRUE(h.WaitDisconnected());
    for (const int id : {kIdNode, kIdLan, kIdUsb, kIdAddress, kIdPort}) {
      EXPECT_TRUE(ui.State(id).enabled) << id;
    }
    EXPECT_EQ(ui.State(kIdModelLabel).text, "");
    EXPECT_EQ(ui.State(kIdRunningLabel).text, "");
    for (int k = 0; k < 5; ++k) {
      // The rows of the last model stay in view after the disconnect, but disabled, while the
      // labels are emptied.
      EXPECT_EQ(ui.State(kOutputRows[k].check).visible, k < c.outputs) << k;
      EXPECT_FALSE(ui.State(kOutputRows[k].check).enabled) << k;
    }
    // Counts control calls made off the window's thread, which workers must not make.
    EXPECT_EQ(ui.OffThreadCalls(), 0);
  }
}

TEST(Connect, OverUsbThroughTheGatewaysSerialPort) {
  if (!test::kInProcessSerialPort) {
    GTEST_SKIP() << "needs the in-process simulator's pty; the Windows build's USB tests run "
                    "through a COM port in com_port_test";
  }
  DialogHarness h({{.address = 1, .model = 15, .extended = 2, .id = 9}, Node(2, 4)});
  // The node's model 15 has no timed outputs, so the USB path is shown with node 2.
  h.Start();
  h.devices().Set({test::DevicePort("Other serial", "/dev/ttyS0"),
                   test::DevicePort("Gateway USB", h.sim().pty_path())});
  h.devices().Change();
  auto& ui = h.ui();
  ASSERT_TRUE(ui.Sync());
  EXPECT_EQ(ui.State(kIdPortList).items.size(), 2u);
  EXPECT_EQ(ui.State(kIdPortList).selection, 1);
  ui.Click(kIdUsb);
  // Text that is no host name, so an open that used it would fail.
  ui.Type(kIdAddress, "ignored when USB is chosen");
  ui.Type(kIdNode, "2");
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitConnected());
  EXPECT_EQ(ui.State(kIdModelLabel).text, "KX-104     ID : 3");
  EXPECT_EQ(h.sim().Received().size(), 8u);
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitDisconnected());

  // Node 1 reports model 15 with extended code 2: named, then refused.
  ui.Type(kIdNode, "1");
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().back(), "自動ONOFF機能に対応していないモデルです。");
  ASSERT_TRUE(h.WaitDisconnected());
  // The label is cleared again on the close, so just the log still shows that the name was
  // displayed.
  const auto log = ui.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "text 1002 KX-302     ID : 9"), log.end());
  EXPECT_EQ(ui.State(kIdModelLabel).text, "");
}

TEST(Connect, ModelWithoutOutputsIsRefusedAfterTheLinkIsClosed) {
  DialogHarness h({Node(1, 2)});
  h.Start();
  h.ConnectLan();
  ASSERT_TRUE(h.WaitBoxes(1));
  EXPECT_EQ(h.ui().MessageBoxes().back(), "自動ONOFF機能に対応していないモデルです。");
  // The state was noted when the box appeared; by now the link would be closed either way.
  EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
  ASSERT_TRUE(h.WaitDisconnected());
  EXPECT_EQ(h.ui().State(kIdModelLabel).text, "");
  EXPECT_EQ(h.sim().Received(), std::vector<std::string>{"01MD"});
}

TEST(Connect, RefusedConnectionShowsTheLinksError) {
  DialogHarness h;
  h.Start();
  h.ui().Type(kIdAddress, "127.0.0.1");
  h.ui().Type(kIdPort, "1");  // nothing listens there
  h.ui().Type(kIdNode, "1");
  h.ui().Click(kIdConnect);
  ASSERT_TRUE(h.WaitBoxes(1));
  // The worker shows the box; the controls come back after it, on the window's thread.
  ASSERT_TRUE(h.Settled());
  // A connection nobody accepts is reported under the timeout code as well.
  EXPECT_EQ(h.ui().MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
  EXPECT_EQ(h.ui().State(kIdConnect).text, "接続");
  EXPECT_TRUE(h.ui().State(kIdNode).enabled);
}

TEST(Connect, TheOpenWaitsOffTheWindowsThreadAndAnAbortOrTheEndStopsIt) {
  const test::FullListener unanswering;
  // Fast timing except for the connect wait, which is the production one, so the abort and not a
  // shortened wait has to end the open.
  Timing production_connect = test::FastTiming();
  production_connect.connect_wait = Timing{}.connect_wait;
  DialogHarness h({}, production_connect);
  h.Start();
  auto& ui = h.ui();
  ui.Type(kIdAddress, "127.0.0.1");
  ui.Type(kIdPort, std::to_string(unanswering.port()));
  ui.Type(kIdNode, "1");
  ui.Click(kIdConnect);
  // While the connection is waited for, the window answers: 1001 aborts, silently.
  ASSERT_TRUE(h.WaitText(kIdConnect, "中断"));
  EXPECT_FALSE(ui.State(kIdNode).enabled);
  EXPECT_FALSE(ui.State(kIdLan).enabled);
  // Taken before the click, so the second allowed covers the whole abort.
  const auto pressed = std::chrono::steady_clock::now();
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitDisconnected());
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1000));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_TRUE(ui.State(kIdAddress).enabled);

  // And Escape ends the dialog at once, with no message shown after.
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitText(kIdConnect, "中断"));
  const auto escaped = std::chrono::steady_clock::now();
  ui.Key(kIdConnect, kit::kKeyEscape);
  // The UI thread finishes once the dialog has ended, so the join measures the end, and later
  // reads do not race with it.
  h.ui_thread().join();
  EXPECT_LT(std::chrono::steady_clock::now() - escaped, std::chrono::milliseconds(1000));
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(h.BoxesAfterEnd(), 0);
  EXPECT_EQ(h.link().state(), LinkState::kClosed);
}

TEST(Connect, AnAbortPressedWhileAFailureIsShownDoesNotEndTheNextConnect) {
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();
  // The press comes after the last wait of the attempt, with nothing left to end.
  ui.OnMessageBox([&](const std::string&) { ui.Click(kIdConnect); });
  ui.Type(kIdAddress, "127.0.0.1");
  ui.Type(kIdPort, "1");  // nothing listens there
  ui.Type(kIdNode, "1");
  ui.Click(kIdConnect);
  ASSERT_TRUE(h.WaitBoxes(1));
  ASSERT_TRUE(h.WaitDisconnected());
  // Without this the hook would press the button again on a box of the second connect.
  ui.OnMessageBox({});
  // An abort remembered from that press would end this attempt.
  h.ConnectLan();
  ASSERT_TRUE(h.WaitConnected());
  EXPECT_EQ(ui.MessageBoxes().size(), 1u);
}

TEST(Connect, AbortWhileTheModelOrASettingsReadWaits) {
  DialogHarness h(std::vector<sim::NodeConfig>{Node(1, 1)}, [] {
    Timing timing = test::FastTiming();
    timing.exchange_budget = std::chrono::seconds(10);  // only the abort can end these waits
    return timing;
  }());
  h.Start();
  auto& ui = h.ui();
  // Nothing answered: "MD" waits. Three answered: the first output's times wait.
  for (const int answered : {0, 3}) {
    SCOPED_TRACE(answered);
    h.sim().ClearReceived();
    h.sim().SetAnswerLimit(1, answered);
    h.ConnectLan();
    // One frame more than the answers has arrived: 0 + 1 is MD alone, 3 + 1 is MD, OJ, OH and the
    // first OI. The last one gets no reply, so the dialog is inside the wait when the abort comes.
    ASSERT_TRUE(h.sim().WaitForReceived(answered + 1, std::chrono::seconds(10)));
    ASSERT_TRUE(h.WaitText(kIdConnect, "中断"));
    ui.Click(kIdConnect);
    ASSERT_TRUE(h.WaitDisconnected());
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(ui.State(kIdLan).enabled);
    EXPECT_TRUE(ui.State(kIdAddress).enabled);
    EXPECT_FALSE(ui.State(kIdBusy).visible);
    EXPECT_TRUE(ui.State(kIdVersion).visible);
  }
  // -1 takes the limit off.
  h.sim().SetAnswerLimit(1, -1);
  // The abort is spent: the next connection runs to the end.
  h.sim().ClearReceived();
  h.ConnectLan();
  ASSERT_TRUE(h.WaitConnected());
}

TEST(Connect, ExchangeThatTimesOutClosesTheLinkBeforeItsMessage) {
  DialogHarness h;
  h.Start();
  // Nothing answered: "MD" times out. One: "OJ". Three: the first output's times. The busy
  // display stays up behind the message of the model's wait; a read's ends before its message.
  const std::vector<std::string> still_busy = {"show 1051 1", "marquee 1051 1 2"};
  const struct {
    int answered;
    // A reference, so the vectors must outlive the table; still_busy is declared above it for
    // that.
    const std::vector<std::string>& before_box;
  } cases[] = {{0, still_busy}, {1, test::kBusyEnds}, {3, test::kBusyEnds}};
  size_t boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answered);
    h.sim().SetAnswerLimit(1, c.answered);
    // Each case looks only at log lines from here on, as the earlier cases' boxes are in the same
    // log.
    const size_t from = h.ui().Log().size();
    h.ConnectLan();
    ASSERT_TRUE(h.WaitBoxes(++boxes));
    EXPECT_EQ(h.ui().MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
    EXPECT_EQ(h.StateAtLastBox(), LinkState::kClosed);
    // The two entries just before the box tell whether the busy display had ended.
    EXPECT_EQ(test::TwoBeforeBox(h.ui().Log(), from), c.before_box);
    ASSERT_TRUE(h.WaitDisconnected());
  }
}

TEST(Connect, AFailedSendOfTheModelEndsTheBusyDisplayBeforeItsMessage) {
  DialogHarness h;
  h.Start();
  auto& ui = h.ui();
  ui.Type(kIdAddress, "127.0.0.1");
  ui.Type(kIdPort, std::to_string(h.sim().port()));
  ui.Type(kIdNode, "1");
  // The click and the hold are queued together, so the hold comes before the connect worker's
  // first step on this thread, which waits for it: the open has succeeded, and the link is
  // closed before "MD" is sent.
  ui.Post([&] {
    ui.Click(kIdConnect);
    ui.Post([&] {
      // Holds the window's thread until the open has succeeded, so closing the link makes the send
      // fail rather than the open; the box then carries 20001, not the timeout's 20003.
      EXPECT_TRUE(Eventually([&] { return h.link().state() == LinkState::kRunning; }));
      h.link().CloseLink();
    });
  });
  ASSERT_TRUE(h.WaitBoxes(1));
  EXPECT_EQ(ui.MessageBoxes().back(), "通信エラー : 20001(多重接続)");
  EXPECT_EQ(test::TwoBeforeBox(ui.Log()), test::kBusyEnds);
  ASSERT_TRUE(h.WaitDisconnected());
  EXPECT_TRUE(h.sim().Received().empty());
}

TEST(Connect, NodeThatNeverAnswersTakesTheFullTenSeconds) {
  // The default values are the production ones, so this test really takes ten seconds.
  Timing production;
  DialogHarness h({}, production);
  h.Start();
  h.sim().SetSilent(1, true);
  h.ConnectLan();
  // Timing starts when the frame reaches the gateway, slightly after the send, so the lower bound
  // is 9900 ms and not 10000.
  ASSERT_TRUE(h.sim().WaitForReceived(1, std::chrono::seconds(10)));
  const auto sent = std::chrono::steady_clock::now();
  // The limit is well above the budget, so a late timeout fails on the bound below and still shows
  // its time.
  ASSERT_TRUE(Eventually([&] { return !h.ui().MessageBoxes().empty(); }, std::chrono::seconds(30)));
  const auto waited = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(h.ui().MessageBoxes().back(), "通信エラー : 20003(タイムアウト)");
  EXPECT_GE(waited, std::chrono::milliseconds(9900));
  EXPECT_LE(waited, std::chrono::milliseconds(12000));
}

}  // namespace
}  // namespace tickwell
