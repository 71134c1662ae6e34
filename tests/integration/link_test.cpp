#include <gtest/gtest.h>

#include "tests/support/system.h"
#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "link/gateway_link.h"
#include "link/link_errors.h"
#include "sim/simulator.h"
#include "sim/socket.h"
#include "tests/support/eventually.h"
#include "tests/support/fast_timing.h"
#include "tests/support/loopback_listener.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;

const std::string kEnd(1, static_cast<char>(0xC8));

// Records every frame the link assembles, as its tap sees it, and what the handler is given;
// the handler recognises replies when told to.
class FrameRecorder {
 public:
  int Handle(const uint8_t* data, int length) {
    std::lock_guard lock(mutex_);
    lengths_.push_back(length);
    handled_.emplace_back(reinterpret_cast<const char*>(data), length > 0 ? length : 0);
    return recognise_ ? 1 : 0;
  }
  ResponseHandler Handler() {
    return [this](const uint8_t* data, int length) { return Handle(data, length); };
  }
  FrameTap Tap() {
    return [this](FrameDirection direction, std::string_view frame) {
      if (direction == FrameDirection::kSent) {
        return;
      }
      std::lock_guard lock(mutex_);
      (direction == FrameDirection::kStale ? stale_ : received_).emplace_back(frame);
      ++frames_;
    };
  }

  // Every frame assembled, answering or not.
  size_t frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // What reached the handler: from the code on, and the length it was given.
  std::vector<std::string> handled() const {
    std::lock_guard lock(mutex_);
    return handled_;
  }
  std::vector<int> lengths() const {
    std::lock_guard lock(mutex_);
    return lengths_;
  }
  // Whole frames that answered (and status frames), and those that answered nothing.
  std::vector<std::string> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::string> stale() const {
    std::lock_guard lock(mutex_);
    return stale_;
  }
  void set_recognise(bool recognise) { recognise_ = recognise; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> handled_;
  std::vector<int> lengths_;
  std::vector<std::string> received_;
  std::vector<std::string> stale_;
  size_t frames_ = 0;
  std::atomic<bool> recognise_{true};
};

AwaitedReply Awaiting(const char* code) {
  return {.code = {code[0], code[1]}, .channel = std::nullopt};
}

using test::OpenDescriptors;
using test::ProcessCpuSeconds;

#ifndef _WIN32
// Bytes that a reader of the tty would find; the simulator's own end keeps them queued.
int BytesWaitingOn(const std::string& tty) {
  const UniqueFd fd(::open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  int waiting = -1;
  if (fd) {
    ::ioctl(fd.get(), FIONREAD, &waiting);
  }
  return waiting;
}
#endif

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim_.Start(), 0);
    link_.SetMode(LinkMode::kLan);
    link_.SetHost("127.0.0.1");
    link_.SetPort(std::to_string(sim_.port()));
    link_.SetHandler(recorder_.Handler());
    link_.SetFrameTap(recorder_.Tap());
  }

  void Open() { ASSERT_EQ(link_.OpenLink(), 0); }

  static sim::SimulatorOptions Options() {
    sim::SimulatorOptions options;
    options.listen_port = 0;
    options.pty = test::kInProcessSerialPort;
    return options;
  }

  // Waits until the recorder has seen count frames.
  bool FramesArrive(size_t count) {
    return test::Eventually([&] { return recorder_.frames() >= count; });
  }

  sim::Simulator sim_{Options()};
  FrameRecorder recorder_;  // outlives the link, whose receive thread calls it
  GatewayLink link_{test::FastTiming()};
};

TEST_F(LinkTest, OpensRunsAndCloses) {
  Open();
  EXPECT_EQ(link_.state(), LinkState::kRunning);
  EXPECT_EQ(link_.pending(), 0);
  EXPECT_EQ(link_.OpenLink(), kLinkAlreadyOpen);
  EXPECT_EQ(link_.error(), kLinkAlreadyOpen);
  EXPECT_EQ(link_.state(), LinkState::kRunning);
  link_.SetNode(1);
  // The first connection still serves. The receive thread notes an idle line in error() at any
  // moment, so the send's own result is what tells.
  EXPECT_EQ(link_.SendFrame("MD" + kEnd), 0);
  EXPECT_TRUE(FramesArrive(1));
  link_.CloseLink();
  EXPECT_EQ(link_.state(), LinkState::kClosed);
  link_.CloseLink();
  EXPECT_EQ(link_.state(), LinkState::kClosed);
  Open();  // and it opens again
}

// The open link's receive thread waits for bytes, a hang-up or the close, never for a clock: an
// idle second brings it back at most twice, a reply does at once (a reply that comes whole over
// TCP once), and the close ends the wait.
TEST_F(LinkTest, TheReceiveThreadWakesForBytesAndTheCloseAlone) {
  struct Channel {
    const char* what;
    LinkMode mode;
    bool whole;  // a frame comes in one piece
  };
  std::vector<Channel> channels = {{"LAN", LinkMode::kLan, true}};
  if (test::kInProcessSerialPort) {
    channels.push_back({"serial", LinkMode::kSerial, false});
    link_.SetSerialDevice(sim_.pty_path());
  }
  link_.SetNode(1);
  for (const Channel& channel : channels) {
    SCOPED_TRACE(channel.what);
    link_.SetMode(channel.mode);
    Open();
    const uint64_t idle_from = link_.receive_waits();
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_LE(link_.receive_waits() - idle_from, 2u);
    const uint64_t asked_from = link_.receive_waits();
    const size_t frames = recorder_.frames();
    ASSERT_EQ(link_.SendFrame("MD" + kEnd, Awaiting("md")), 0);
    ASSERT_TRUE(FramesArrive(frames + 1));
    if (channel.whole) {
      std::this_thread::sleep_for(milliseconds(100));  // for a wake that would follow the read
      EXPECT_EQ(link_.receive_waits() - asked_from, 1u);
    } else {
      EXPECT_GE(link_.receive_waits() - asked_from, 1u);
    }
    const auto closing = std::chrono::steady_clock::now();
    link_.CloseLink();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, milliseconds(250));
    EXPECT_EQ(link_.state(), LinkState::kClosed);
  }
}

TEST_F(LinkTest, SendPutsTheNodeAddressInFront) {
  Open();
  for (const auto& [node, address] :
       std::vector<std::pair<int, std::string>>{{0, "00"}, {10, "0A"}, {254, "FE"}}) {
    link_.SetNode(node);
    EXPECT_EQ(link_.SendFrame("OI " + kEnd), 0);
  }
  ASSERT_TRUE(sim_.WaitForReceived(3, milliseconds(5000)));
  EXPECT_EQ(sim_.Received(), (std::vector<std::string>{"00OI ", "0AOI ", "FEOI "}));
}

TEST_F(LinkTest, SendIsCutAtTheFirstZeroByteAndRefusedWhenTooLong) {
  Open();
  link_.SetNode(1);
  EXPECT_EQ(link_.SendFrame(std::string("MD") + kEnd + std::string(1, '\0') + "junk"), 0);
  ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
  EXPECT_EQ(sim_.Received().front(), "01MD");

  const int pending = link_.pending();
  EXPECT_EQ(link_.SendFrame(std::string(125, 'A') + kEnd), kLinkCommandError);
  EXPECT_EQ(link_.pending(), pending);
  EXPECT_EQ(link_.SendFrame(std::string(124, 'A') + kEnd), 0);  // 125 bytes still fit
  ASSERT_TRUE(sim_.WaitForReceived(2, milliseconds(5000)));
  EXPECT_EQ(sim_.Received()[1], "01" + std::string(124, 'A'));
}

TEST_F(LinkTest, SendWhileNotRunningFailsAndKeepsTheCounterRaised) {
  EXPECT_EQ(link_.SendFrame("MD" + kEnd), kLinkNotRunning);
  EXPECT_EQ(link_.error(), kLinkNotRunning);
  EXPECT_EQ(link_.pending(), 1);
}

TEST_F(LinkTest, TheAwaitedReplyReachesTheHandlerWithoutAddressAndLowersTheCounter) {
  Open();
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, Awaiting("md")), 0);
  ASSERT_TRUE(FramesArrive(1));
  EXPECT_EQ(recorder_.handled(), std::vector<std::string>{"md,!" + kEnd});  // ID 3, model 1
  EXPECT_EQ(recorder_.lengths(), std::vector<int>{5});
  EXPECT_TRUE(test::Eventually([&] { return link_.pending() == 0; }));
}

TEST_F(LinkTest, AReplyAnswersOnceAndOnlyWhileAwaited) {
  Open();
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("OJ" + kEnd, Awaiting("oj")), 0);
  ASSERT_TRUE(FramesArrive(1));
  EXPECT_EQ(link_.pending(), 0);
  // The same reply once more, unasked: it is stale and reaches nobody.
  sim_.SendRaw("01oj!" + kEnd);
  ASSERT_TRUE(FramesArrive(2));
  EXPECT_EQ(recorder_.stale(), std::vector<std::string>{"01oj!" + kEnd});
  EXPECT_EQ(recorder_.handled().size(), 1u);
  // A frame sent without an awaited reply leaves every reply stale.
  ASSERT_EQ(link_.SendFrame("OJ" + kEnd), 0);
  ASSERT_TRUE(FramesArrive(3));
  EXPECT_EQ(recorder_.stale().size(), 2u);
  EXPECT_EQ(recorder_.handled().size(), 1u);
  EXPECT_EQ(link_.pending(), 1);
  // And once the link stops awaiting, the awaited reply is stale too.
  link_.ClearPending();
  sim_.SetReplyDelay(1, milliseconds(100));
  ASSERT_EQ(link_.SendFrame("OJ" + kEnd, Awaiting("oj")), 0);
  link_.StopAwaiting();
  ASSERT_TRUE(FramesArrive(4));
  EXPECT_EQ(recorder_.stale().size(), 3u);
  EXPECT_EQ(link_.pending(), 1);
}

TEST_F(LinkTest, UnrecognisedFramesAndFramesWithoutHandlerLeaveTheCounter) {
  Open();
  link_.SetNode(1);
  recorder_.set_recognise(false);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, Awaiting("md")), 0);
  ASSERT_TRUE(FramesArrive(1));
  EXPECT_EQ(recorder_.handled().size(), 1u);
  EXPECT_EQ(recorder_.stale().size(), 1u);
  EXPECT_EQ(link_.pending(), 1);

  link_.ClearHandler();
  recorder_.set_recognise(true);
  link_.ClearPending();
  sim_.SetSilent(1, true);
  ASSERT_EQ(link_.SendFrame("OC" + kEnd, Awaiting("oc")), 0);
  sim_.SendRaw("01oc" + kEnd);
  ASSERT_TRUE(FramesArrive(2));
  EXPECT_EQ(recorder_.handled().size(), 1u);
  EXPECT_EQ(recorder_.stale().size(), 2u);
  EXPECT_EQ(link_.pending(), 1);
}

TEST_F(LinkTest, AFrameWithoutAddressAndCodeAnswersNothing) {
  Open();
  link_.SetNode(1);
  sim_.SetSilent(1, true);
  ASSERT_EQ(link_.SendFrame("OK" + kEnd, Awaiting("ok")), 0);
  sim_.SendRaw(kEnd);  // a single byte waiting is read as well
  ASSERT_TRUE(FramesArrive(1));
  sim_.SendRaw("01" + kEnd + "01ok" + kEnd);
  ASSERT_TRUE(FramesArrive(3));
  EXPECT_EQ(recorder_.stale(), (std::vector<std::string>{kEnd, "01" + kEnd}));
  EXPECT_EQ(recorder_.lengths(), std::vector<int>{3});
  EXPECT_EQ(link_.pending(), 0);
}

TEST_F(LinkTest, GatewayStatusFramesAreConsumedByTheLink) {
  Open();
  EXPECT_EQ(link_.gateway_status(), -1);
  link_.SetNode(0);  // no such node behind the simulated gateway
  // Node 0's address in front of "gq" is still a status frame, even while "gq" is awaited.
  ASSERT_EQ(link_.SendFrame("GQ" + kEnd, Awaiting("gq")), 0);
  sim_.SendRaw("00gq%" + kEnd);
  ASSERT_TRUE(test::Eventually([&] { return link_.gateway_status() == 5; }));
  sim_.SendRaw("00gq" + kEnd);  // no status byte: the cleared end byte is read
  ASSERT_TRUE(test::Eventually([&] { return link_.gateway_status() == -32; }));
  sim_.SendRaw("00gq\xff" + kEnd);
  ASSERT_TRUE(test::Eventually([&] { return link_.gateway_status() == 223; }));
  EXPECT_TRUE(recorder_.handled().empty());
  EXPECT_EQ(recorder_.received().size(), 3u);
  EXPECT_EQ(link_.pending(), 1);
  // Under another node's address the same letters are a reply like any other.
  link_.ClearPending();
  link_.SetNode(2);
  ASSERT_EQ(link_.SendFrame("GQ" + kEnd, Awaiting("gq")), 0);
  sim_.SendRaw("02gq!" + kEnd);
  ASSERT_TRUE(FramesArrive(4));
  EXPECT_EQ(recorder_.handled(), std::vector<std::string>{"gq!" + kEnd});
  EXPECT_EQ(link_.gateway_status(), 223);
  EXPECT_TRUE(test::Eventually([&] { return link_.pending() == 0; }));
}

#ifndef _WIN32
// Over the in-process simulator's pty. The Windows build's serial tests are in com_port_test.cpp.
TEST_F(LinkTest, BytesWaitingAtOpenAreDiscarded) {
  // A pty holds its greeting from the start, so the bytes are waiting when the port opens.
  sim::Simulator sim(Options());
  const std::string greeting = "01oc" + kEnd + "00gq%" + kEnd + "01o";
  sim.SetGreeting(greeting);
  ASSERT_EQ(sim.Start(), 0);
  ASSERT_TRUE(test::Eventually(
      [&] { return BytesWaitingOn(sim.pty_path()) == static_cast<int>(greeting.size()); }));
  link_.SetMode(LinkMode::kSerial);
  link_.SetSerialDevice(sim.pty_path());
  Open();
  sim.SendRaw("l" + kEnd);  // glued to the greeting's half frame this would be a frame
  sim.SendRaw("01ot" + kEnd);
  ASSERT_TRUE(FramesArrive(2));
  EXPECT_EQ(recorder_.stale(), (std::vector<std::string>{"l" + kEnd, "01ot" + kEnd}));
  EXPECT_EQ(link_.gateway_status(), -1);
}

#endif

TEST_F(LinkTest, OpenReturnsAfterTheFirstIdlePauseAndKeepsWhatArrivesDuringIt) {
  // The frame must be sent within the 100 ms pause; a loaded machine may leave the sender no
  // time for it, and then the open is tried again.
  bool sent_in_pause = false;
  for (int attempt = 0; attempt < 10 && !sent_in_pause; ++attempt) {
    const size_t stale_before = recorder_.stale().size();
    GatewayLink link;  // the production pause
    link.SetMode(LinkMode::kLan);
    link.SetHost("127.0.0.1");
    link.SetPort(std::to_string(sim_.port()));
    link.SetHandler(recorder_.Handler());
    link.SetFrameTap(recorder_.Tap());
    std::atomic<bool> opened{false};
    std::thread sender([&] {
      // The first read found the line idle: the pause has begun.
      if (test::Eventually([&] {
            return opened || (link.state() == LinkState::kStarting && link.error() == kLinkNoData);
          }) &&
          !opened) {
        sim_.SendRaw("01ot" + kEnd);
        sent_in_pause = link.state() == LinkState::kStarting;
      }
    });
    const auto started = std::chrono::steady_clock::now();
    const int cause = link.OpenLink();
    const auto took = std::chrono::steady_clock::now() - started;
    opened = true;
    sender.join();
    ASSERT_EQ(cause, 0);
    sim_.SendRaw("00gq!" + kEnd);  // a marker: once it is consumed, the frame before it was too
    ASSERT_TRUE(test::Eventually([&] { return link.gateway_status() == 1; }));
    if (sent_in_pause) {
      EXPECT_GE(took, milliseconds(100));
      EXPECT_LE(took, milliseconds(250));
      const std::vector<std::string> stale = recorder_.stale();
      EXPECT_EQ(std::vector<std::string>(stale.begin() + static_cast<ptrdiff_t>(stale_before),
                                         stale.end()),
                std::vector<std::string>{"01ot" + kEnd});
    }
  }
  EXPECT_TRUE(sent_in_pause) << "the sender never ran within the pause";
}

TEST_F(LinkTest, LongestFrameIs127BytesAndOverlongFramesAreDroppedWhole) {
  Open();
  link_.SetNode(1);
  sim_.SetSilent(1, true);
  ASSERT_EQ(link_.SendFrame("OK" + kEnd, Awaiting("ok")), 0);
  const std::string longest = "01ok" + std::string(122, 'x') + kEnd;  // 127 bytes
  const std::string end_as_128th = "01ok" + std::string(123, 'y') + kEnd;
  const std::string overlong = "01ok" + std::string(300, 'z') + kEnd;
  sim_.SendRaw(longest + end_as_128th + "01oc" + kEnd + overlong + "01ol" + kEnd);
  ASSERT_TRUE(FramesArrive(3));
  EXPECT_EQ(recorder_.handled(), std::vector<std::string>{longest.substr(2)});
  EXPECT_EQ(recorder_.lengths(), std::vector<int>{125});
  EXPECT_EQ(recorder_.stale(), (std::vector<std::string>{"01oc" + kEnd, "01ol" + kEnd}));
  EXPECT_EQ(link_.pending(), 0);
}

// Counts what the loss handler is told.
class LossRecorder {
 public:
  GatewayLink::LossHandler Handler() {
    return [this](int cause) {
      cause_.store(cause);
      told_.fetch_add(1);
    };
  }
  int told() const { return told_.load(); }
  int cause() const { return cause_.load(); }

 private:
  std::atomic<int> told_{0};
  std::atomic<int> cause_{0};
};

TEST_F(LinkTest, APeerThatClosesIsALossToldOnceAndKeptUntilTheNextOpen) {
  LossRecorder losses;
  link_.SetLossHandler(losses.Handler());
  Open();
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd), 0);
  ASSERT_TRUE(FramesArrive(1));
  EXPECT_EQ(link_.LossCause(), 0);
  sim_.CloseConnections();
  // Seen by the receive thread alone, before anything is sent.
  ASSERT_TRUE(test::Eventually([&] { return losses.told() == 1; }));
  EXPECT_EQ(losses.cause(), kLinkAborted);
  EXPECT_EQ(link_.LossCause(), kLinkAborted);
  EXPECT_EQ(link_.state(), LinkState::kRunning);
  // The first cause stands, and the loss is told once.
  link_.ReportLost(test::kMissingSerialPortCode);
  EXPECT_EQ(link_.LossCause(), kLinkAborted);
  // Nothing more can come: the receive thread must wait for the close, not spin, or it would
  // take a whole core.
  const double cpu_before = ProcessCpuSeconds();
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_LT(ProcessCpuSeconds() - cpu_before, 0.25);
  EXPECT_EQ(losses.told(), 1);
  link_.CloseLink();
  EXPECT_EQ(link_.LossCause(), kLinkAborted);
  // Nothing is told of a closed link.
  link_.ReportLost(test::kMissingSerialPortCode);
  EXPECT_EQ(losses.told(), 1);
  Open();
  EXPECT_EQ(link_.LossCause(), 0);
  // Once cleared, the handler is told nothing.
  link_.ClearLossHandler();
  link_.ReportLost(test::kMissingSerialPortCode);
  EXPECT_EQ(link_.LossCause(), test::kMissingSerialPortCode);
  EXPECT_EQ(losses.told(), 1);
  link_.CloseLink();
}

#ifndef _WIN32
TEST_F(LinkTest, SerialChannelOverAPty) {
  link_.SetMode(LinkMode::kSerial);
  link_.SetSerialDevice(sim_.pty_path());
  Open();
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, Awaiting("md")), 0);
  ASSERT_TRUE(FramesArrive(1));
  EXPECT_EQ(recorder_.handled(), std::vector<std::string>{"md,!" + kEnd});
  // A serial port is exclusive: a second link cannot take it.
  GatewayLink second(test::FastTiming());
  second.SetMode(LinkMode::kSerial);
  second.SetSerialDevice(sim_.pty_path());
  EXPECT_EQ(second.OpenLink(), EBUSY);
  EXPECT_EQ(second.state(), LinkState::kClosed);
  // The simulator's end of the pty closes with it: the tty hangs up.
  EXPECT_EQ(link_.LossCause(), 0);
  sim_.Stop();
  EXPECT_TRUE(test::Eventually([&] { return link_.LossCause() != 0; }));
  EXPECT_EQ(link_.LossCause(), EIO);
  EXPECT_EQ(link_.state(), LinkState::kRunning);
}

#endif

using test::FullListener;

#ifdef _WIN32
constexpr int kSendingHalf = SD_SEND;
#else
constexpr int kSendingHalf = SHUT_WR;
#endif

// A gateway that is a bare socket, which sends what a test tells it, when it tells it, to a link
// whose tap counts the frames assembled.
class BareGateway {
 public:
  BareGateway() {
    const uint16_t port = ntohs(test::ListenOnLoopback(listener_.get(), 1).sin_port);
    EXPECT_NE(port, 0);
    link_.SetMode(LinkMode::kLan);
    link_.SetHost("127.0.0.1");
    link_.SetPort(std::to_string(port));
    link_.SetFrameTap(recorder_.Tap());
  }

  // Opens the link and takes its connection.
  bool Connect() {
    if (link_.OpenLink() != 0) {
      return false;
    }
    connection_ = sim::UniqueSocket{::accept(listener_.get(), nullptr, nullptr)};
    return static_cast<bool>(connection_);
  }

  bool Send(std::string_view bytes) {
    return ::send(connection_.get(), bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
  }

  // Closes the connection with a reset instead of the end of the stream.
  void Reset() {
    const linger now{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(connection_.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now),
                 sizeof now);
    connection_.Reset();
  }

  auto connection() const { return connection_.get(); }
  GatewayLink& link() { return link_; }
  size_t frames() const { return recorder_.frames(); }

 private:
  sim::UniqueSocket listener_{::socket(AF_INET, SOCK_STREAM, 0)};
  sim::UniqueSocket connection_;
  FrameRecorder recorder_;  // outlives the link, whose receive thread calls it
  GatewayLink link_{test::FastTiming()};
};

// The end of the stream, also of the sending half alone, or a reset: each is the loss, with its
// cause, and a frame that came right behind it, before the receive thread has read it, is not
// lost.
TEST(LinkPeerGone, TheEndOfTheStreamOrAResetIsTheLossWithItsCause) {
  const struct {
    const char* name;
    std::string last_frame;
    bool reset;
    int cause;
  } cases[] = {
      {"the sending half shut", "", false, kLinkAborted},
      {"a frame and the sending half shut", "01md,!" + kEnd, false, kLinkAborted},
      {"a reset", "", true, test::ResetCause()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BareGateway gateway;
    ASSERT_TRUE(gateway.Connect());
    // Many idle polls, none of them taken for a loss.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(gateway.link().LossCause(), 0);
    ASSERT_TRUE(gateway.Send(c.last_frame));
    if (c.reset) {
      gateway.Reset();
    } else {
      ::shutdown(gateway.connection(), kSendingHalf);
    }
    EXPECT_TRUE(test::Eventually([&] { return gateway.link().LossCause() != 0; }));
    EXPECT_EQ(gateway.link().LossCause(), c.cause);
    EXPECT_EQ(gateway.frames(), c.last_frame.empty() ? 0U : 1U);
    EXPECT_EQ(gateway.link().state(), LinkState::kRunning);
  }
}

// A write that fails because the peer has reset the connection is the line's loss, told by the
// transport before its receive thread may have seen the reset; one that found no room within
// the send limit loses nothing.
TEST(TcpTransportWrite, AFailedWriteIsTheLossButNoRoomIsNot) {
  for (const bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "reset" : "no room");
    sim::UniqueSocket listener{::socket(AF_INET, SOCK_STREAM, 0)};
    const uint16_t port = ntohs(test::ListenOnLoopback(listener.get(), 1).sin_port);
    Timing timing = test::FastTiming();
    timing.transport_timeout = milliseconds(100);
    ConnectAttempt attempt;
    Result<std::unique_ptr<Transport>> opened = OpenTcpTransport(
        "127.0.0.1", std::to_string(port), timing, [] { return false; }, attempt);
    ASSERT_TRUE(opened.ok()) << opened.cause;
    sim::UniqueSocket accepted{::accept(listener.get(), nullptr, nullptr)};
    ASSERT_TRUE(accepted);
    if (reset) {
      const linger now{.l_onoff = 1, .l_linger = 0};
      ::setsockopt(accepted.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now),
                   sizeof now);
      accepted.Reset();
      std::this_thread::sleep_for(milliseconds(50));
    }
    // The peer never reads: the buffers fill within a few megabytes.
    const std::string chunk(1 << 20, 'x');
    int cause = 0;
    for (int i = 0; i < 256 && cause == 0; ++i) {
      cause = opened.value->Write(chunk);
    }
    EXPECT_NE(cause, 0);
    EXPECT_EQ(opened.value->LossCause(), reset ? cause : 0);
  }
}

// The rest of a frame may come at any moment after its start: just as the receive thread has
// read the start, while it looks for more, or as it goes back to waiting. Each gap, from none to
// a millisecond, must bring the frame whole, without waiting for bytes that come after it.
TEST(LinkBareGateway, AFrameInTwoPiecesIsAssembledWhateverTheGapBetweenThem) {
  BareGateway gateway;
  ASSERT_TRUE(gateway.Connect());
  const std::string start = "01md";
  const std::string rest = ",!" + kEnd;
  constexpr int kGaps = 100;
  for (int i = 0; i < kGaps; ++i) {
    const auto gap = std::chrono::microseconds(i * 1000 / kGaps);
    ASSERT_TRUE(gateway.Send(start));
    const auto until = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < until) {
    }
    ASSERT_TRUE(gateway.Send(rest));
    ASSERT_TRUE(test::Eventually([&] { return gateway.frames() == static_cast<size_t>(i + 1); },
                                 milliseconds(2000)))
        << "the frame after a gap of " << gap.count() << " us is still awaited";
  }
}

sim::SimulatorOptions AnyFreePort() {
  sim::SimulatorOptions options;
  options.listen_port = 0;
  return options;
}

// The resolver's answer when asked for an IPv4 address of host, as the link asks.
int IPv4ResolverCode(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int code = ::getaddrinfo(host.c_str(), "10003", &hints, &found);
  if (found != nullptr) {
    ::freeaddrinfo(found);
  }
  return code;
}

uint16_t RefusingPort() {
  sim::Simulator sim(AnyFreePort());
  return sim.Start() == 0 ? sim.port() : 0;  // free again once the simulator is gone
}

TEST(LinkOpenFailures, CausesAndNothingLeftOpen) {
  const FullListener unanswering;
  GatewayLink link;  // the production waits
  const int descriptors = OpenDescriptors();

  link.SetMode(LinkMode::kSerial);
  link.SetSerialDevice(test::kMissingSerialDevice);
  EXPECT_EQ(link.OpenLink(), test::kMissingSerialPortCode);
  EXPECT_EQ(link.error(), test::kMissingSerialPortCode);
  EXPECT_EQ(FormatLinkError(link.error()),
            "通信エラー : " + std::to_string(test::kMissingSerialPortCode));

  link.SetMode(LinkMode::kLan);
  link.SetPort("10003");
  // The link asks for IPv4 alone: an IPv6 literal fails to resolve as an unknown name does.
  for (const char* host : {"no-such-gateway.invalid", "::1"}) {
    SCOPED_TRACE(host);
    const int unresolved = IPv4ResolverCode(host);
    ASSERT_NE(unresolved, 0);
    link.SetHost(host);
    EXPECT_EQ(link.OpenLink(), unresolved);
    EXPECT_EQ(link.error(), unresolved);
  }

  // Neither a port that refuses nor one that never answers ends the 3 s connect wait early.
  const uint16_t refusing = RefusingPort();
  ASSERT_NE(refusing, 0);
  link.SetHost("127.0.0.1");
  for (const uint16_t port : {refusing, unanswering.port()}) {
    SCOPED_TRACE(port == refusing ? "refused" : "unanswered");
    link.SetPort(std::to_string(port));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link.OpenLink(), kLinkTimeout);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, milliseconds(3000));
    EXPECT_LE(took, milliseconds(4500));
  }

  EXPECT_EQ(link.state(), LinkState::kClosed);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(LinkOpenFailures, ACancelledOpenEndsAtOnceWhereverItWaits) {
  const FullListener unanswering;
  sim::Simulator sim(AnyFreePort());
  ASSERT_EQ(sim.Start(), 0);
  const int descriptors = OpenDescriptors();
  Timing long_quiet_pause;  // the production waits
  long_quiet_pause.idle_poll = milliseconds(5000);
  const struct {
    const char* what;
    uint16_t port;
    Timing timing;
  } cases[] = {
      {"waiting for the connection", unanswering.port(), Timing{}},
      {"waiting out a refusal", RefusingPort(), Timing{}},
      {"waiting for a quiet line", sim.port(), long_quiet_pause},
  };
  constexpr milliseconds kCancelAfter{300};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GatewayLink link(c.timing);
    link.SetMode(LinkMode::kLan);
    link.SetHost("127.0.0.1");
    link.SetPort(std::to_string(c.port));
    const auto started = std::chrono::steady_clock::now();
    int asked = 0;
    const auto cancelled = [&] {
      ++asked;
      return std::chrono::steady_clock::now() - started >= kCancelAfter;
    };
    EXPECT_EQ(link.OpenLink(cancelled), kLinkAborted);
    EXPECT_EQ(link.error(), kLinkAborted);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, kCancelAfter);
    EXPECT_LT(took, kCancelAfter + milliseconds(250));
    EXPECT_LT(asked, 100);  // at each step of the wait, never in a spin
    EXPECT_EQ(link.state(), LinkState::kClosed);
  }
  EXPECT_TRUE(test::Eventually([&] { return OpenDescriptors() == descriptors; }));
}

TEST(LinkOpenFailures, OpenThatOutlastsItsLimitEndsWithATimeOut) {
  // The receive thread reports Running only after its first pause on a quiet line; here that
  // pause is longer than the open may wait, as it is in effect on a line that never falls quiet.
  sim::Simulator sim(AnyFreePort());
  ASSERT_EQ(sim.Start(), 0);
  Timing timing = test::FastTiming();
  timing.open_limit = milliseconds(200);
  timing.idle_poll = milliseconds(5000);
  GatewayLink link(timing);
  link.SetMode(LinkMode::kLan);
  link.SetHost("127.0.0.1");
  link.SetPort(std::to_string(sim.port()));
  const int descriptors = OpenDescriptors();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(link.OpenLink(), kLinkTimeout);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, timing.open_limit);
  EXPECT_LT(took, milliseconds(2000));  // the pause is cut short, not waited out
  EXPECT_EQ(link.state(), LinkState::kClosed);
  EXPECT_EQ(link.SendFrame("MD" + kEnd), kLinkNotRunning);
  // The simulator, in this process too, closes its end once it sees the link's go.
  EXPECT_TRUE(test::Eventually([&] { return OpenDescriptors() == descriptors; }));
}

}  // namespace
}  // namespace tickwell
