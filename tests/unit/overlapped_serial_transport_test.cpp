// The Windows serial transport's choices where Wine cannot show them, over a fake driver: the
// time-outs the port is given, a watch that ends with nothing, and calls that a driver ends late
// or never, which must bound the close, the reads and the writes. Wine keeps a read with nothing
// waiting pending whatever the time-outs, and cancels at once.
#include "link/overlapped_serial_transport.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "tests/unit/fake_serial_port.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test::FakeSerialDriver;

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

Result<std::unique_ptr<SerialPortCalls>> PortOf(FakeSerialDriver& driver) {
  return Result<std::unique_ptr<SerialPortCalls>>::Success(driver.OpenPort());
}

std::unique_ptr<Transport> Open(FakeSerialDriver& driver, const Timing& timing = Timing{}) {
  Result<std::unique_ptr<Transport>> opened = OpenOverlappedSerial(PortOf(driver), timing);
  EXPECT_TRUE(opened.ok()) << opened.cause;
  return std::move(opened.value);
}

// Reads that return what has come at once, a watch that waits for the first byte up to a long
// limit: the documented combination of MAXDWORD, MAXDWORD and a constant.
TEST(OverlappedSerial, TheTimeoutsSetMakeReadsReturnWhatHasCome) {
  FakeSerialDriver driver({});
  const std::unique_ptr<Transport> transport = Open(driver);
  EXPECT_EQ(driver.timeouts(), (PortTimeouts{.read_interval = 0xFFFFFFFF,
                                             .read_total_per_byte = 0xFFFFFFFF,
                                             .read_total_constant = 60000,
                                             .write_total_per_byte = 10,
                                             .write_total_constant = 1000}));
}

// Time-outs that cannot be set would leave another program's: the open fails with the cause, and
// the port is closed again.
TEST(OverlappedSerial, TimeoutsThatCannotBeSetFailTheOpen) {
  FakeSerialDriver driver({.set_timeouts_cause = 87});
  const Result<std::unique_ptr<Transport>> opened = OpenOverlappedSerial(PortOf(driver), Timing{});
  EXPECT_EQ(opened.cause, 87);
  EXPECT_TRUE(driver.closed_at().has_value());
  EXPECT_EQ(
      OpenOverlappedSerial(Result<std::unique_ptr<SerialPortCalls>>::Failure(2), Timing{}).cause,
      2);
}

// Bytes that wait already: the watch and the read end at once and are taken without a wait (a call
// that ended at once is neither waited for nor polled, as HasOverlappedIoCompleted must not be),
// the watch's byte first.
TEST(OverlappedSerial, BytesThatWaitAreReadInOrderWithoutAWait) {
  FakeSerialDriver driver({});
  const std::unique_ptr<Transport> transport = Open(driver);
  driver.Arrive("abc");
  const auto started = Clock::now();
  transport->WaitReadable(kNoLimit);
  EXPECT_LT(Since(started), milliseconds(50));
  ASSERT_EQ(transport->BytesWaiting(), 3);
  std::array<uint8_t, 3> into{};
  const Result<size_t> got = transport->Read(into);
  ASSERT_EQ(got.value, 3u) << got.cause;
  EXPECT_EQ(std::string(into.begin(), into.end()), "abc");
  EXPECT_EQ(transport->BytesWaiting(), 0);
  EXPECT_EQ(transport->Write("MD"), 0);
  EXPECT_EQ(transport->LossCause(), 0);
  EXPECT_EQ(driver.fault(), "");
}

// The byte the watch took is read first, with what came after it, and is kept whatever becomes of
// that read: one that fails (a hang-up) or ends with nothing is the line's loss, told after the
// byte, which came before it.
TEST(OverlappedSerial, TheHeldByteIsReadFirstAndKept) {
  const struct {
    const char* name;
    const char* arrived;
    int hang_up;
    std::string read;
    int lost;
  } cases[] = {
      {"the rest read", "ab", 0, "ab", 0},
      {"the line hangs up", "ab", 109, "a", 109},
      {"the rest's read ends with nothing", "a", 0, "a", kPortCallTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialDriver driver({.empty_read_after = milliseconds(0)});
    const std::unique_ptr<Transport> transport = Open(driver);
    driver.Arrive(c.arrived);
    transport->WaitReadable(kNoLimit);
    if (c.hang_up != 0) {
      driver.HangUp(c.hang_up);
    }
    std::array<uint8_t, 4> into{};
    const Result<size_t> got = transport->Read(into);
    ASSERT_TRUE(got.ok()) << got.cause;
    EXPECT_EQ(std::string(into.begin(), into.begin() + static_cast<long>(got.value)), c.read);
    EXPECT_EQ(transport->LossCause(), c.lost);
    EXPECT_EQ(driver.fault(), "");
  }
}

// A driver that ends a read of nothing at once (as the time-outs MAXDWORD, 0, 0 make it), or after
// a while: the watch is made again only idle_poll (100 ms) after each, never in a spin, and the
// wait goes on to its limit.
TEST(OverlappedSerial, AWatchThatEndsWithNothingIsMadeAgainAfterAPause) {
  for (const milliseconds ends_after : {milliseconds(0), milliseconds(20)}) {
    SCOPED_TRACE(ends_after.count());
    FakeSerialDriver driver({.empty_read_after = ends_after});
    const std::unique_ptr<Transport> transport = Open(driver);
    const auto started = Clock::now();
    transport->WaitReadable(milliseconds(550));
    const milliseconds took = Since(started);
    EXPECT_GE(took, milliseconds(550));
    EXPECT_LT(took, milliseconds(700));
    EXPECT_GE(driver.reads_started(), 4);
    EXPECT_LE(driver.reads_started(), 7);
    EXPECT_EQ(transport->BytesWaiting(), 0);
    EXPECT_EQ(transport->LossCause(), 0);
    EXPECT_EQ(driver.fault(), "");
  }
}

// Between watches that end with nothing (here after 50 ms), a byte that comes during the pause is
// read at the next watch, at most idle_poll later, and the interrupt ends the wait at once. Once
// a byte has come, the next watch is made at once.
TEST(OverlappedSerial, AByteOrTheInterruptEndsTheWaitBetweenEmptyWatches) {
  for (const bool interrupt : {false, true}) {
    SCOPED_TRACE(interrupt ? "interrupted" : "a byte");
    FakeSerialDriver driver({.empty_read_after = milliseconds(50)});
    const std::unique_ptr<Transport> transport = Open(driver);
    std::thread line([&] {
      std::this_thread::sleep_for(milliseconds(250));
      if (interrupt) {
        transport->Interrupt();
      } else {
        driver.Arrive("x");
      }
    });
    const auto started = Clock::now();
    transport->WaitReadable(kNoLimit);
    const milliseconds took = Since(started);
    line.join();
    EXPECT_GE(took, milliseconds(250));
    EXPECT_LT(took, interrupt ? milliseconds(300) : milliseconds(400));
    ASSERT_EQ(transport->BytesWaiting(), interrupt ? 0 : 1);
    if (!interrupt) {
      uint8_t byte = 0;
      const Result<size_t> got = transport->Read(std::span(&byte, 1));
      EXPECT_EQ(got.value, 1u);
      EXPECT_EQ(byte, 'x');
      std::thread next([&] {
        std::this_thread::sleep_for(milliseconds(20));
        driver.Arrive("y");
      });
      const auto again = Clock::now();
      transport->WaitReadable(kNoLimit);
      EXPECT_LT(Since(again), milliseconds(80));
      next.join();
      EXPECT_EQ(transport->BytesWaiting(), 1);
    }
    EXPECT_EQ(driver.fault(), "");
  }
}

// The close cancels the pending watch and waits for it within serial_cancel_wait (1 s); a watch
// that the driver does not end is left to the system, pending and not freed, as the port closes.
TEST(OverlappedSerial, TheCloseWaitsForTheWatchAtMostASecond) {
  for (const bool cancels : {true, false}) {
    SCOPED_TRACE(cancels ? "cancelled" : "never ends");
    FakeSerialDriver driver({.cancels = cancels});
    std::unique_ptr<Transport> transport = Open(driver);
    transport->WaitReadable(milliseconds(20));  // nothing comes: the watch stays pending
    EXPECT_EQ(transport->BytesWaiting(), 0);    // and nothing is read while it is
    const auto closing = Clock::now();
    transport.reset();
    const milliseconds took = Since(closing);
    ASSERT_TRUE(driver.closed_at().has_value());
    if (cancels) {
      EXPECT_LT(took, milliseconds(100));
      EXPECT_EQ(driver.calls_left(), 0u);
    } else {
      EXPECT_GE(*driver.closed_at() - closing, milliseconds(1000));
      EXPECT_LT(took, milliseconds(1300));
      EXPECT_EQ(driver.left_pending(), 1u);
    }
    // The system ends it late, writing into it: nothing of it was freed before.
    driver.EndLeftCalls();
    EXPECT_EQ(driver.fault(), "");
  }
}

// A line that hangs up fails the pending watch, the watch made after it and the port's query,
// as Wine's hung-up tty does (ERROR_BROKEN_PIPE, 109): the line is lost, the wait ends at once.
// So is a watch that fails once, though the next would be made.
TEST(OverlappedSerial, AHangUpIsTheLinesLoss) {
  const struct {
    const char* name;
    bool watching;
    bool query_first;
    bool once = false;
  } cases[] = {
      {"the watch pending", true, false},
      {"the watch made after", false, false},
      {"the query", false, true},
      {"the watch pending fails once", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialDriver driver({});
    const std::unique_ptr<Transport> transport = Open(driver);
    if (!c.watching) {
      driver.HangUp(109);
    }
    if (c.query_first) {
      EXPECT_EQ(transport->BytesWaiting(), 0);
      EXPECT_EQ(transport->LossCause(), 109);
    }
    std::thread line([&] {
      if (c.watching) {
        std::this_thread::sleep_for(milliseconds(100));
        c.once ? driver.FailPending(109) : driver.HangUp(109);
      }
    });
    const auto started = Clock::now();
    transport->WaitReadable(milliseconds(1000));
    const milliseconds took = Since(started);
    line.join();
    EXPECT_GE(took, c.watching ? milliseconds(100) : milliseconds(0));
    EXPECT_LT(took, c.watching ? milliseconds(200) : milliseconds(50));
    EXPECT_EQ(transport->LossCause(), 109);
    EXPECT_EQ(driver.fault(), "");
  }
}

struct CutCall {
  const char* name;
  bool cancels;
  std::optional<milliseconds> interrupt_after;
  milliseconds at_least;
  milliseconds below;
  int cause;
  bool lost;
};

void RunWithInterrupt(Transport& transport, std::optional<milliseconds> after,
                      const std::function<void()>& call) {
  std::thread interrupter;
  if (after) {
    interrupter = std::thread([&transport, after] {
      std::this_thread::sleep_for(*after);
      transport.Interrupt();
    });
  }
  call();
  if (interrupter.joinable()) {
    interrupter.join();
  }
}

// A read is asked only for bytes that wait: one whose bytes do not come ends at transport_timeout
// (1 s) as the line's loss, at once and not lost when interrupted, and, when the driver does not
// end it when cancelled, serial_cancel_wait (1 s) later, left to the system; no read is made after.
TEST(OverlappedSerial, AReadIsBoundedAndInterruptible) {
  const CutCall cases[] = {
      {"cut at its limit", true, std::nullopt, milliseconds(1000), milliseconds(1300),
       kPortCallTimedOut, true},
      {"interrupted", true, milliseconds(100), milliseconds(100), milliseconds(300),
       kPortCallAborted, false},
      {"never ends", false, std::nullopt, milliseconds(2000), milliseconds(2300), kPortCallTimedOut,
       true},
      {"interrupted, never ends", false, milliseconds(100), milliseconds(1100), milliseconds(1400),
       kPortCallAborted, false},
  };
  for (const CutCall& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialDriver driver({.cancels = c.cancels});
    std::unique_ptr<Transport> transport = Open(driver);
    std::array<uint8_t, 4> into{};
    Result<size_t> got;
    const auto started = Clock::now();
    RunWithInterrupt(*transport, c.interrupt_after, [&] { got = transport->Read(into); });
    const milliseconds took = Since(started);
    EXPECT_EQ(got.cause, c.cause);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
    EXPECT_EQ(transport->LossCause(), c.lost ? c.cause : 0);
    if (!c.cancels) {
      EXPECT_EQ(driver.left_pending(), 1u);
      const auto again = Clock::now();
      EXPECT_EQ(transport->Read(into).cause, c.cause);
      EXPECT_LT(Since(again), milliseconds(50));
    }
    transport.reset();
    driver.EndLeftCalls();
    EXPECT_EQ(driver.fault(), "");
  }
}

// A write that the driver does not end within its time-out (here 5 bytes of 10 ms and 100 ms) is
// cut short then and is no loss; one that it does not end even when cancelled is left to the
// system serial_cancel_wait later, the line lost; the interrupt ends it at once.
TEST(OverlappedSerial, AWriteIsBoundedAndInterruptible) {
  Timing timing;
  timing.transport_timeout = milliseconds(100);
  timing.serial_cancel_wait = milliseconds(200);
  const CutCall cases[] = {
      {"cut at its limit", true, std::nullopt, milliseconds(150), milliseconds(250),
       kPortCallTimedOut, false},
      {"interrupted", true, milliseconds(50), milliseconds(50), milliseconds(120), kPortCallAborted,
       false},
      {"never ends", false, std::nullopt, milliseconds(350), milliseconds(450), kPortCallTimedOut,
       true},
  };
  for (const CutCall& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialDriver driver({.write_waits = true, .cancels = c.cancels});
    std::unique_ptr<Transport> transport = Open(driver, timing);
    int cause = 0;
    const auto started = Clock::now();
    RunWithInterrupt(*transport, c.interrupt_after, [&] { cause = transport->Write("01MD\xC8"); });
    const milliseconds took = Since(started);
    EXPECT_EQ(cause, c.cause);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
    EXPECT_EQ(transport->LossCause(), c.lost ? c.cause : 0);
    if (!c.cancels) {
      const auto again = Clock::now();
      EXPECT_EQ(transport->Write("01MD\xC8"), c.cause);
      EXPECT_LT(Since(again), milliseconds(50));
    }
    transport.reset();
    driver.EndLeftCalls();
    EXPECT_EQ(driver.fault(), "");
  }
}

TEST(OverlappedSerial, AWriteThePortTookInPartIsCutShortNotTheLoss) {
  FakeSerialDriver driver({.write_takes = 3});
  std::unique_ptr<Transport> transport = Open(driver, Timing());
  EXPECT_EQ(transport->Write("01MD\xC8"), kPortCallTimedOut);
  EXPECT_EQ(transport->LossCause(), 0);
  EXPECT_EQ(transport->Write("01M"), 0);
  transport.reset();
  EXPECT_EQ(driver.fault(), "");
}

}  // namespace
}  // namespace tickwell
