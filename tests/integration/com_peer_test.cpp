// A COM port whose other side behaves as the simulator's pty does not (tests/integration/
// com_peer.py names it in TICKWELL_TEST_COM_PORT): one that delivers each reply a byte at a time,
// as a real serial line does, and one that never reads, so that the port's buffers fill.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "link/gateway_link.h"
#include "protocol/node_workflow.h"
#include "protocol/session.h"
#include "sim/node.h"
#include "tests/support/eventually.h"
#include "tests/support/fast_timing.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string PortName() {
  const char* port = std::getenv("TICKWELL_TEST_COM_PORT");
  return port != nullptr ? port : "";
}

// Each byte of a reply comes alone, 3 ms after the one before: the byte the pending read took is
// counted among those waiting and read first, so the reply is whole at its last byte, and
// identify and the settings' read end within their budget with the node's own values.
TEST(PacedComPort, IdentifiesAndReadsTheSettings) {
  ASSERT_NE(PortName(), "") << "run through com_peer.py --relay";
  GatewayLink link(test::FastTiming());
  Session session(link);
  ASSERT_EQ(session.Open(SerialEndpoint{PortName()}), 0);
  session.SelectNode(1);
  const workflow::ConnectEnd end = workflow::Connect(session);
  EXPECT_TRUE(end.connected()) << "ended at step " << static_cast<int>(end.step) << ", cause "
                               << end.cause;
  const sim::NodeConfig node = sim::DefaultNodeConfig();
  EXPECT_EQ(session.identity().model_code, node.model);
  const NodeMirror& mirror = session.mirror();
  ASSERT_GT(mirror.output_count, 0);
  for (int i = 0; i < mirror.output_count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mirror.channels[i].enabled, node.channels[i].enabled);
    EXPECT_EQ(mirror.channels[i].on_time, node.channels[i].on_time);
    EXPECT_EQ(mirror.channels[i].off_time, node.channels[i].off_time);
  }
  session.Close();
}

// Frames are written until one cannot be taken, which then waits within its limit (1 s and 10 ms a
// byte, here 2.3 s); the close cancels that write, which ends it, and the close, at once, the
// write interrupted and the line not lost.
TEST(UnreadComPort, TheCloseEndsAWriteThatCannotBeTakenAtOnce) {
  ASSERT_NE(PortName(), "") << "run through com_peer.py --unread";
  GatewayLink link(test::FastTiming());
  link.SetMode(LinkMode::kSerial);
  link.SetSerialDevice(PortName());
  ASSERT_EQ(link.OpenLink(), 0);
  link.SetNode(1);
  const std::string text(GatewayLink::kMaxCommandText, 'W');
  std::atomic<Clock::time_point> sending{Clock::now()};
  std::atomic<int> cause{0};
  std::thread sender([&] {
    for (;;) {
      sending = Clock::now();
      if (const int sent = link.SendFrame(text); sent != 0) {
        cause = sent;
        return;
      }
    }
  });
  constexpr milliseconds kBlocked{300};
  const bool blocked = test::Eventually([&] { return Clock::now() - sending.load() >= kBlocked; });
  const auto closing = Clock::now();
  link.CloseLink();
  const auto took = Clock::now() - closing;
  sender.join();
  ASSERT_TRUE(blocked) << "every write was taken";
  EXPECT_LT(took, milliseconds(250));
  EXPECT_EQ(cause, ERROR_OPERATION_ABORTED);
  EXPECT_EQ(link.LossCause(), 0);
}

}  // namespace
}  // namespace tickwell
