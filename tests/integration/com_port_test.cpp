// The serial channel of the Windows build, through a COM port of Wine's prefix that a Linux
// simulator serves (tools/with-linux-sim.sh names it in TICKWELL_TEST_COM_PORT).
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/frame_tap.h"
#include "link/gateway_link.h"
#include "link/link_errors.h"
#include "link/serial_port_win32.h"
#include "link/transport.h"
#include "tests/support/eventually.h"
#include "tests/support/fast_timing.h"
#include "tests/support/system.h"

namespace tickwell {
namespace {

const std::string kEnd(1, static_cast<char>(0xC8));

int ThreadsOfThisProcess() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int threads = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    threads += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
  }
  ::CloseHandle(snapshot);
  return threads;
}

// Wine 8's GetProcessHandleCount says 0; its handles are the lowest free multiples of 4, so there
// the valid ones among the first few thousand are all of them.
int HandlesOfThisProcess() {
  DWORD handles = 0;
  if (!test::UnderWine()) {
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    return static_cast<int>(handles);
  }
  for (ULONG_PTR value = 4; value < 0x2000; value += 4) {
    DWORD flags = 0;
    handles += ::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return static_cast<int>(handles);
}

class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("TICKWELL_TEST_COM_PORT");
    ASSERT_NE(port, nullptr) << "run through tools/with-linux-sim.sh";
    port_ = port;
    link_.SetMode(LinkMode::kSerial);
    link_.SetSerialDevice(port_);
    link_.SetHandler([this](const uint8_t* data, int length) {
      std::lock_guard lock(mutex_);
      frames_.emplace_back(reinterpret_cast<const char*>(data), length > 0 ? length : 0);
      return 1;
    });
  }

  std::vector<std::string> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  std::string port_;
  std::mutex mutex_;
  std::vector<std::string> frames_;
  GatewayLink link_{test::FastTiming()};
};

TEST_F(ComPortTest, ExchangesFramesAndCloses) {
  ASSERT_EQ(link_.OpenLink(), 0);
  EXPECT_EQ(link_.state(), LinkState::kRunning);
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, AwaitedReply{.code = {'m', 'd'}, .channel = {}}), 0);
  ASSERT_TRUE(test::Eventually([&] { return !frames().empty(); }));
  EXPECT_EQ(frames()[0], "md,!" + kEnd);
  EXPECT_TRUE(test::Eventually([&] { return link_.pending() == 0; }));
  link_.CloseLink();
  EXPECT_EQ(link_.state(), LinkState::kClosed);
  // Closed means released: the port opens again.
  ASSERT_EQ(link_.OpenLink(), 0);
  link_.CloseLink();
}

// Replies that come faster than the receive thread takes them arrive whole and in order: the
// byte that the pending read took is read once and first, and nothing is added to the port's.
TEST_F(ComPortTest, ABurstOfRepliesArrivesWholeAndInOrder) {
  constexpr size_t kAsked = 50;
  std::mutex seen_mutex;
  std::vector<std::string> seen;
  link_.SetFrameTap([&](FrameDirection direction, std::string_view frame) {
    if (direction != FrameDirection::kSent) {
      std::lock_guard lock(seen_mutex);
      seen.emplace_back(frame);
    }
  });
  const auto seen_now = [&] {
    std::lock_guard lock(seen_mutex);
    return seen;
  };
  ASSERT_EQ(link_.OpenLink(), 0);
  link_.SetNode(1);
  for (size_t i = 0; i < kAsked; ++i) {
    ASSERT_EQ(link_.SendFrame("MD" + kEnd), 0);
  }
  ASSERT_TRUE(test::Eventually([&] { return seen_now().size() >= kAsked; }))
      << seen_now().size() << " frames";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // and then nothing more
  link_.CloseLink();
  EXPECT_EQ(seen_now(), std::vector<std::string>(kAsked, "01md,!" + kEnd));
}

// An idle port's receive thread waits on the pending read of the first byte alone: an idle second
// brings it back at most twice, a reply does at once, and the close, with that read pending,
// ends it and leaves no thread or handle behind.
TEST_F(ComPortTest, WakesForBytesAloneAndClosesWithItsReadPending) {
  const int threads = ThreadsOfThisProcess();
  const int handles = HandlesOfThisProcess();
  ASSERT_EQ(link_.OpenLink(), 0);
  const uint64_t idle_from = link_.receive_waits();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_LE(link_.receive_waits() - idle_from, 2u);
  const uint64_t asked_from = link_.receive_waits();
  link_.SetNode(1);
  ASSERT_EQ(link_.SendFrame("MD" + kEnd, AwaitedReply{.code = {'m', 'd'}, .channel = {}}), 0);
  ASSERT_TRUE(test::Eventually([&] { return !frames().empty(); }));
  EXPECT_GE(link_.receive_waits() - asked_from, 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the next read is pending
  const auto closing = std::chrono::steady_clock::now();
  link_.CloseLink();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(250));
  EXPECT_TRUE(test::Eventually([&] {
    return ThreadsOfThisProcess() == threads && HandlesOfThisProcess() == handles;
  })) << ThreadsOfThisProcess()
      << " threads, " << HandlesOfThisProcess() << " handles";
}

// A transport closed by the thread whose wait left its read of the first byte pending (the link
// closes it after its receive thread, whose end cancels that read anyway) ends the read first.
TEST_F(ComPortTest, ClosingWithItsReadPendingEndsTheReadFirst) {
  const int handles = HandlesOfThisProcess();
  {
    Result<std::unique_ptr<Transport>> opened = OpenSerialTransport(port_, Timing{});
    ASSERT_TRUE(opened.ok()) << opened.cause;
    constexpr std::chrono::milliseconds kLimit{100};
    const auto started = std::chrono::steady_clock::now();
    opened.value->WaitReadable(kLimit);  // nothing comes
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, kLimit);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
  }
  EXPECT_EQ(HandlesOfThisProcess(), handles);
}

// A read is asked only for bytes that wait, but one whose bytes do not come (here asked with none
// waiting) ends at transport_timeout as the line's loss (ERROR_TIMEOUT), and at once, no loss,
// when interrupted (ERROR_OPERATION_ABORTED); either way the port is left as it was.
TEST_F(ComPortTest, AReadIsBoundedAndInterruptible) {
  constexpr std::chrono::milliseconds kLimit{200};
  const struct {
    bool interrupt;
    std::chrono::milliseconds at_least, below;
    int cause;
    int lost;
  } cases[] = {
      {false, kLimit, kLimit + std::chrono::milliseconds(300), ERROR_TIMEOUT, ERROR_TIMEOUT},
      {true, std::chrono::milliseconds(100), std::chrono::milliseconds(300),
       ERROR_OPERATION_ABORTED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interrupt ? "interrupted" : "at its limit");
    const int handles = HandlesOfThisProcess();
    {
      Timing timing;
      timing.transport_timeout = kLimit;
      Result<std::unique_ptr<Transport>> opened = OpenSerialTransport(port_, timing);
      ASSERT_TRUE(opened.ok()) << opened.cause;
      Transport& transport = *opened.value;
      std::thread interrupter;
      if (c.interrupt) {
        interrupter = std::thread([&transport] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          transport.Interrupt();
        });
      }
      std::array<uint8_t, 16> into{};
      const auto started = std::chrono::steady_clock::now();
      const Result<size_t> got = transport.Read(into);
      const auto took = std::chrono::steady_clock::now() - started;
      if (interrupter.joinable()) {
        interrupter.join();
      }
      EXPECT_EQ(got.cause, c.cause);
      EXPECT_GE(took, c.at_least);
      EXPECT_LT(took, c.below);
      EXPECT_EQ(transport.LossCause(), c.lost);
    }
    EXPECT_EQ(HandlesOfThisProcess(), handles);
  }
  ASSERT_EQ(link_.OpenLink(), 0);
  link_.CloseLink();
}

// A call left to the system, its read pending, is freed once the system has ended it: here the
// port's close ends the read, and the call's event is closed with it on a thread of the pool.
TEST_F(ComPortTest, ACallLeftToTheSystemIsFreedOnceItHasEnded) {
  const auto leave_a_read = [this] {
    Result<std::unique_ptr<SerialPortCalls>> port = OpenSerialPort(port_);
    ASSERT_TRUE(port.ok()) << port.cause;
    Result<std::unique_ptr<PortCall>> call = port.value->NewCall();
    ASSERT_TRUE(call.ok()) << call.cause;
    call.value->bytes.resize(1);
    const Result<bool> started = port.value->StartRead(*call.value, 1);
    ASSERT_TRUE(started.ok()) << started.cause;
    ASSERT_FALSE(started.value);  // nothing comes
    port.value->LeaveToSystem(std::move(call.value));
  };
  leave_a_read();  // the pool's threads start
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int handles = HandlesOfThisProcess();
  for (int i = 0; i < 3; ++i) {
    leave_a_read();
  }
  EXPECT_TRUE(test::Eventually([&] { return HandlesOfThisProcess() == handles; }))
      << HandlesOfThisProcess() << " handles, " << handles << " before";
}

TEST_F(ComPortTest, SecondOpenIsRefused) {
  if (test::UnderWine()) {
    GTEST_SKIP() << "Wine does not open COM ports exclusively; SerialOpen holds the share "
                    "mode the open asks for";
  }
  ASSERT_EQ(link_.OpenLink(), 0);
  GatewayLink second(test::FastTiming());
  second.SetMode(LinkMode::kSerial);
  second.SetSerialDevice(port_);
  EXPECT_EQ(second.OpenLink(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(second.state(), LinkState::kClosed);
  link_.CloseLink();
}

}  // namespace
}  // namespace tickwell
