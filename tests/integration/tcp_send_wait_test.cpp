// A send on Windows that finds no room waits for it within the send limit and then fails as the
// blocking send did, and an interrupt ends that wait at once, as it ends the others. The peer
// accepts and never reads, so the buffers fill.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "link/transport.h"
#include "platform/unique_socket_win32.h"
#include "tests/support/loopback_listener.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Far more than loopback's buffers on both sides hold.
constexpr size_t kFlood = 64 * 1024 * 1024;

struct SilentPeer {
  UniqueSocket listener{::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  UniqueSocket accepted;
  uint16_t port = ntohs(test::ListenOnLoopback(listener.get(), 1).sin_port);
};

struct SendCase {
  const char* what;
  std::optional<milliseconds> interrupt_after;  // none: the send runs to its limit
  int cause;
  milliseconds ends_after_at_least;
  milliseconds ends_after_less_than;
};

TEST(TcpSendWait, EndsAtTheSendLimitOrAtOnceWhenInterrupted) {
  const Timing timing;  // the production send limit, 1000 ms
  const SendCase cases[] = {
      {"not interrupted", std::nullopt, WSAETIMEDOUT, timing.transport_timeout, milliseconds(1800)},
      {"interrupted", milliseconds(300), WSAEINTR, milliseconds(300), milliseconds(500)},
  };
  const std::string flood(kFlood, 'x');
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.what);
    SilentPeer peer;
    ASSERT_NE(peer.port, 0);
    ConnectAttempt attempt;
    Result<std::unique_ptr<Transport>> opened = OpenTcpTransport(
        "127.0.0.1", std::to_string(peer.port), timing, [] { return false; }, attempt);
    ASSERT_TRUE(opened.ok()) << opened.cause;
    peer.accepted = UniqueSocket(::accept(peer.listener.get(), nullptr, nullptr));
    ASSERT_TRUE(peer.accepted);

    const auto started = Clock::now();
    int cause = 0;
    std::thread sender([&] { cause = opened.value->Write(flood); });
    if (c.interrupt_after) {
      std::this_thread::sleep_for(*c.interrupt_after);
      opened.value->Interrupt();
    }
    sender.join();
    const auto took = Clock::now() - started;
    EXPECT_EQ(cause, c.cause);
    EXPECT_GE(took, c.ends_after_at_least);
    EXPECT_LT(took, c.ends_after_less_than);
  }
}

}  // namespace
}  // namespace tickwell
