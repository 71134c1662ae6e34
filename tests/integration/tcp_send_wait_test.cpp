// A send that finds no room waits for it within the send limit and then fails, a frame that went
// only in part as much as one that found no room at all; on Windows an interrupt ends that wait
// at once, as it ends the others. The peer accepts and never reads, so the buffers fill.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "link/transport.h"
#include "sim/socket.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/system.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Far more than loopback's buffers on both sides hold: the send takes a part, then the limit
// strikes.
constexpr size_t kFlood = 64 * 1024 * 1024;

struct SilentPeer {
  sim::UniqueSocket listener{::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
  sim::UniqueSocket accepted;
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
      {"not interrupted", std::nullopt, test::kSendTimedOut, timing.transport_timeout,
       milliseconds(1800)},
#ifdef _WIN32
      // A POSIX send waits in the system until its limit, and a close waits for it.
      {"interrupted", milliseconds(300), WSAEINTR, milliseconds(300), milliseconds(500)},
#endif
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
    peer.accepted = sim::UniqueSocket(::accept(peer.listener.get(), nullptr, nullptr));
    ASSERT_TRUE(peer.accepted);

    const auto started = Clock::now();
    std::promise<int> written;
    std::future<int> cause = written.get_future();
    std::thread sender([&] { written.set_value(opened.value->Write(flood)); });
    if (c.interrupt_after) {
      std::this_thread::sleep_for(*c.interrupt_after);
      opened.value->Interrupt();
    }
    const bool ended = cause.wait_for(c.ends_after_less_than) == std::future_status::ready;
    const auto took = Clock::now() - started;
    if (!ended) {
      // A send without a limit: the peer's reset ends it, so that the test fails, not hangs.
      sim::ResetOnClose(peer.accepted.get());
      peer.accepted.Reset();
    }
    sender.join();
    EXPECT_TRUE(ended) << "still sending";
    EXPECT_EQ(cause.get(), c.cause);
    EXPECT_GE(took, c.ends_after_at_least);
    EXPECT_EQ(opened.value->LossCause(), 0);  // no room within the limit loses nothing
  }
}

}  // namespace
}  // namespace tickwell
