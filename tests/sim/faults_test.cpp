// The faults the gateway can play: late, missing and mixed-in replies, greetings, raw bytes and
// closed connections; and several clients at once.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "sim/simulator.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

using namespace std::chrono_literals;

// Sets one fault at a time on a running simulator and watches through real TCP clients how replies
// and connections change. Faults are switched on from the test's thread, then a client's frames
// bring them out. Where a fault yields no reply, a later answer or the record of received frames
// shows that the simulator has got that far. Two nodes let a fault on one be compared with normal
// service from the other.
class FaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(simulator_.Start(), 0); }

  Peer Connect() { return Peer::Tcp(simulator_.port()); }

  Simulator simulator_{{.listen_port = 0, .nodes = {{.address = 1}, {.address = 2}}}};
};

TEST_F(FaultsTest, DelayedRepliesComeLateAndInOrder) {
  // The delay belongs to node 1 alone, so node 2's reply overtakes both of its replies, though it
  // was asked last. Order holds only within a node.
  simulator_.SetReplyDelay(1, 300ms);
  Peer peer = Connect();
  const auto sent = std::chrono::steady_clock::now();
  peer.Send(Frame("01OJ") + Frame("01MD") + Frame("02MD"));
  EXPECT_EQ(peer.ReadFrame(), Frame("02md,!"));
  EXPECT_EQ(peer.ReadFrame(), Frame("01oj "));
  EXPECT_EQ(peer.ReadFrame(), Frame("01md,!"));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
}

TEST(FaultsLogTest, AReplyToAClientThatHasAskedAgainSinceIsLoggedStale) {
  std::mutex mutex;
  std::vector<std::string> lines;
  // The log callback runs while the test's own thread goes on, hence the mutex. The mutex and the
  // lines are declared first so that they outlive the simulator that uses them.
  Simulator simulator(
      {.listen_port = 0, .nodes = {{.address = 1}}, .log = [&](const std::string& line) {
         std::lock_guard lock(mutex);
         lines.push_back(line);
       }});
  ASSERT_EQ(simulator.Start(), 0);
  simulator.SetReplyDelay(1, 200ms);
  Peer peer = Peer::Tcp(simulator.port());
  peer.Send(Frame("01OJ"));
  std::this_thread::sleep_for(50ms);  // the second question comes while the first is pending
  peer.Send(Frame("01OH"));
  EXPECT_EQ(peer.ReadFrame(), Frame("01oj "));
  EXPECT_EQ(peer.ReadFrame(), Frame("01oh  "));
  // The lines are read below without the mutex, so logging has to have ended first.
  simulator.Stop();
  // The first reply is due at 200 ms, but 01OH came at about 50 ms, so it is stale; nothing
  // follows 01OH, so its reply is not.
  EXPECT_EQ(lines, (std::vector<std::string>{"rx 01OJ", "rx 01OH",
                                             "tx 01oj\\x20  stale: asked again since",
                                             "tx 01oh\\x20\\x20"}));
}

TEST_F(FaultsTest, SilentNodeNeitherAnswersNorActs) {
  simulator_.SetSilent(2, true);
  Peer peer = Connect();
  peer.Send(Frame("02MD") + Frame("02OL("));
  // Node 1's answer comes after both frames to node 2 were read, so a reply from node 2 would have
  // shown up first.
  EXPECT_EQ(peer.Ask("01MD"), Frame("01md,!"));
  EXPECT_FALSE(simulator_.Running(2));
  EXPECT_EQ(simulator_.Received(), (std::vector<std::string>{"02MD", "02OL(", "01MD"}));

  simulator_.SetSilent(2, false);
  EXPECT_EQ(peer.Ask("02MD"), Frame("02md,!"));
}

TEST_F(FaultsTest, InjectionsPrecedeEveryReply) {
  simulator_.SetInjections({Injection::kStatusFrame, Injection::kGarbageFrame,
                            Injection::kOversizeFrame, Injection::kUnterminatedFrame});
  Peer peer = Connect();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    peer.Send(Frame("01MD"));
    EXPECT_EQ(peer.ReadFrame(), Frame("00gq!"));
    EXPECT_EQ(peer.ReadFrame(), Frame("01zz"));
    EXPECT_EQ(peer.ReadFrame(), Frame(std::string(130, 'x')));
    // The unterminated frame has no end byte, so "01zq" runs into the real reply and both are read
    // as one frame.
    EXPECT_EQ(peer.ReadFrame(), Frame("01zq01md,!"));
  }
  simulator_.SetInjections({});
  EXPECT_EQ(peer.Ask("01MD"), Frame("01md,!"));
}

TEST_F(FaultsTest, GreetingReachesEachNewClient) {
  simulator_.SetGreeting(Frame("00gq!"));
  Peer first = Connect();
  Peer second = Connect();
  EXPECT_EQ(first.ReadFrame(), Frame("00gq!"));
  EXPECT_EQ(second.ReadFrame(), Frame("00gq!"));
  EXPECT_EQ(first.Ask("01MD"), Frame("01md,!"));
}

TEST_F(FaultsTest, RawBytesReachEveryClient) {
  Peer first = Connect();
  Peer second = Connect();
  // An answer shows that the simulator has taken the connection.
  ASSERT_EQ(first.Ask("01MD"), Frame("01md,!"));
  ASSERT_EQ(second.Ask("01MD"), Frame("01md,!"));
  simulator_.SendRaw(Frame("00gq\x25"));
  EXPECT_EQ(first.ReadFrame(), Frame("00gq\x25"));
  EXPECT_EQ(second.ReadFrame(), Frame("00gq\x25"));
}

TEST_F(FaultsTest, CloseAfterRepliesClosesOnceAfterTheLastOne) {
  simulator_.CloseAfterReplies(2);
  Peer closed = Connect();
  EXPECT_EQ(closed.Ask("01MD"), Frame("01md,!"));
  EXPECT_EQ(closed.Ask("01OJ"), Frame("01oj "));
  EXPECT_TRUE(closed.ClosedByPeer());

  Peer next = Connect();
  // Three replies, one more than the count set above, show that the fault is spent after one
  // close.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(next.Ask("01MD"), Frame("01md,!")) << i;
  }
}

TEST_F(FaultsTest, CloseConnectionsClosesEveryClientAndKeepsListening) {
  Peer first = Connect();
  Peer second = Connect();
  // Both answers are needed first: a connection not yet taken could miss the close.
  ASSERT_EQ(first.Ask("01MD"), Frame("01md,!"));
  ASSERT_EQ(second.Ask("01MD"), Frame("01md,!"));
  simulator_.CloseConnections();
  EXPECT_TRUE(first.ClosedByPeer());
  EXPECT_TRUE(second.ClosedByPeer());
  EXPECT_EQ(Connect().Ask("01MD"), Frame("01md,!"));
}

TEST_F(FaultsTest, ClientsHaveTheirOwnFramesAndReplies) {
  Peer first = Connect();
  Peer second = Connect();
  // The first client's frame is left half-sent while the second one talks.
  first.Send(Frame("01MD") + "01O");
  EXPECT_EQ(first.ReadFrame(), Frame("01md,!"));
  EXPECT_EQ(second.Ask("02MD"), Frame("02md,!"));
  // Completes the pending "01O" to 01OJ. With a shared buffer, the second client's 02MD would have
  // been joined to it instead.
  first.Send(Frame("J"));
  EXPECT_EQ(first.ReadFrame(), Frame("01oj "));
}

TEST_F(FaultsTest, VanishedClientDoesNotStopTheSimulator) {
  simulator_.SetReplyDelay(1, 100ms);
  Peer gone = Connect();
  gone.Send(Frame("01MD"));
  // Makes sure the delayed reply is already owed when the client aborts, so it falls due with
  // nobody to take it.
  ASSERT_TRUE(simulator_.WaitForReceived(1, kArrivalWait));
  gone.Abort();
  EXPECT_EQ(Connect().Ask("01MD"), Frame("01md,!"));
}

}  // namespace
}  // namespace tickwell::sim::test
