// Starting and stopping the simulator.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cerrno>

#include "sim/simulator.h"
#include "sim/socket.h"
#include "tests/sim/peer.h"
#include "tests/support/system.h"

namespace tickwell::sim::test {
namespace {

// Tries one connect to the loopback address and gives 0 or the socket error. The error is read
// before fd's destructor closes the socket, so the close cannot change it.
int ConnectError(uint16_t port) {
  UniqueSocket fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
             ? 0
             : LastSocketError();
}

TEST(LifecycleTest, PortInUseIsReportedAndTheHolderKeepsServing) {
  Simulator first({.listen_port = 0});
  ASSERT_EQ(first.Start(), 0);
  // Port 0 let the system choose, so taking first's actual port makes the clash certain without a
  // fixed number.
  Simulator second({.listen_port = first.port()});
  EXPECT_EQ(second.Start(), tickwell::test::kAddressInUse);
  EXPECT_EQ(Peer::Tcp(first.port()).Ask("01MD"), Frame("01md,!"));
}

TEST(LifecycleTest, AddressOfAnotherMachineIsReported) {
  // The host is from a range reserved for documentation, so no interface here should own it and
  // binding fails.
  Simulator simulator({.listen_host = "192.0.2.1", .listen_port = 0});
  EXPECT_EQ(simulator.Start(), tickwell::test::kAddressNotAvailable);
}

TEST(LifecycleTest, StopClosesClientsAndListener) {
  Simulator simulator({.listen_port = 0});
  ASSERT_EQ(simulator.Start(), 0);
  EXPECT_EQ(simulator.host(), "127.0.0.1");
  ASSERT_NE(simulator.port(), 0);
  Peer peer = Peer::Tcp(simulator.port());
  ASSERT_EQ(peer.Ask("01MD"), Frame("01md,!"));
  simulator.Stop();
  EXPECT_TRUE(peer.ClosedByPeer());
  // port() must keep its value after Stop, and the refusal shows that the listener is gone too,
  // not just the client's connection.
  EXPECT_EQ(ConnectError(simulator.port()), tickwell::test::kConnectionRefused);
  // A second Stop must do no harm.
  simulator.Stop();
}

TEST(LifecycleTest, StartsAgainAfterStopWithNodeStateKept) {
  Simulator simulator({.listen_port = 0});
  ASSERT_EQ(simulator.Start(), 0);
  // The refused second Start leaves the first one serving, as the next question shows.
  EXPECT_EQ(simulator.Start(), EALREADY);
  ASSERT_EQ(Peer::Tcp(simulator.port()).Ask("01OL("), Frame("01ol"));
  simulator.Stop();
  ASSERT_EQ(simulator.Start(), 0);
  // The answer ends in '!' where a node that was not set running answers with a space. The port is
  // asked for again because port 0 may give a new one.
  EXPECT_EQ(Peer::Tcp(simulator.port()).Ask("01OJ"), Frame("01oj!"));
}

}  // namespace
}  // namespace tickwell::sim::test
