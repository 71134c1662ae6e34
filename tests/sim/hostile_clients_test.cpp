// Clients that do not take their replies as a well-behaved one does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"
#include "sim/simulator.h"
#include "tests/sim/cpu_time.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

using namespace std::chrono_literals;

// Megabytes of replies fill the kernel's buffers before the simulator's own: a sanitizer build on
// a loaded machine takes many seconds to get there.
constexpr auto kFloodWait = 60s;

// Sends commands without reading a byte until the simulator drops the connection; false when it
// has not done so after limit bytes or kFloodWait.
bool DroppedWhileFlooding(uint16_t port, size_t limit) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int small = 4096;  // so that the replies back up soon
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "connect: " << std::strerror(errno);
    return false;
  }
  std::string commands;
  for (int i = 0; i < 1000; ++i) {
    commands += Frame("01MD");
  }
  const auto deadline = std::chrono::steady_clock::now() + kFloodWait;
  size_t offset = 0;
  for (size_t sent = 0; sent < limit && std::chrono::steady_clock::now() < deadline;) {
    pollfd polled{fd.get(), POLLOUT, 0};
    ::poll(&polled, 1, 100);
    const ssize_t n = ::send(fd.get(), commands.data() + offset, commands.size() - offset,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN) {
      return errno == ECONNRESET || errno == EPIPE;
    }
    if (n > 0) {
      sent += static_cast<size_t>(n);
      offset = (offset + static_cast<size_t>(n)) % commands.size();
    }
  }
  return false;
}

class HostileClientsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(simulator_.Start(), 0); }

  Peer Connect() { return Peer::Tcp(simulator_.port()); }

  Simulator simulator_{{.listen_port = 0}};
};

TEST_F(HostileClientsTest, ClientThatNeverReadsIsDroppedWhileOthersAreServed) {
  Peer other = Connect();
  ASSERT_EQ(other.Ask("01MD"), Frame("01md,!"));
  EXPECT_TRUE(DroppedWhileFlooding(simulator_.port(), 64 << 20));
  EXPECT_EQ(other.Ask("01OJ"), Frame("01oj "));
}

TEST_F(HostileClientsTest, HalfClosedClientGetsItsDelayedRepliesThenIsClosed) {
  simulator_.SetReplyDelay(1, 500ms);
  Peer peer = Connect();
  const auto cpu_before = CpuTime();
  peer.Send(Frame("01MD") + Frame("01OJ"));
  peer.ShutdownSending();
  EXPECT_EQ(peer.ReadFrame(), Frame("01md,!"));
  EXPECT_EQ(peer.ReadFrame(), Frame("01oj "));
  // The end of the stream stays readable: waiting must not poll it over and over.
  EXPECT_LT(CpuTime() - cpu_before, 200ms);
  EXPECT_TRUE(peer.ClosedByPeer());
}

}  // namespace
}  // namespace tickwell::sim::test
