// A serial driver behind the port's calls, for the Windows serial transport's choices that Wine
// cannot show: time-outs it is given, reads that end with nothing, calls it ends late or never.
// Its calls take real time: a pending call ends when bytes come, by the driver's rule, or when
// cancelled, if the driver cancels.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/serial_port_calls.h"

namespace tickwell::test {

class FakeSerialDriver {
 public:
  using Clock = std::chrono::steady_clock;

  struct Rules {
    int set_timeouts_cause = 0;
    // A read with no byte waiting ends with nothing after this (0: at once); without it, it waits.
    std::optional<milliseconds> empty_read_after{};
    // A write waits until cancelled, instead of ending at once.
    bool write_waits = false;
    // A write that ends at once takes only this many bytes, as one its write time-out ended.
    std::optional<size_t> write_takes{};
    // A cancelled call ends at once, aborted; without it, only once the test ends it.
    bool cancels = true;
  };

  explicit FakeSerialDriver(Rules rules) : rules_(rules) {}
  ~FakeSerialDriver();

  // The calls on the port, which the transport owns; their destruction closes the port.
  std::unique_ptr<SerialPortCalls> OpenPort();

  // Bytes that come on the line: a pending read takes what it asked for.
  void Arrive(std::string_view bytes);
  // The line hangs up: a pending call fails with cause, and so does every call and query after.
  void HangUp(int cause);
  // The pending calls fail with cause, and the line goes on: a driver's error on one call.
  void FailPending(int cause);
  // Ends every call left to the system, as a late driver would, writing into each.
  void EndLeftCalls();

  PortTimeouts timeouts() const;
  int reads_started() const;
  std::optional<Clock::time_point> closed_at() const;
  size_t calls_left() const;
  size_t left_pending() const;
  // A fault of the transport seen so far, in words: a call waited for or asked for its outcome
  // out of turn, or freed while the system could still write into it.
  std::string fault() const;

 private:
  class Call;
  class Port;
  enum class State { kIdle, kPending, kEnded };

  Result<bool> Start(Call& call, size_t count, bool read);
  void EndWith(Call& call, Result<size_t> outcome);
  // With mutex_ held.
  void FailPendingCalls(int cause);
  void TakeArrived(Call& call);
  void Fault(const char* what);

  Rules rules_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<uint8_t> arrived_;
  std::vector<Call*> pending_;
  std::vector<std::unique_ptr<PortCall>> left_;
  PortTimeouts timeouts_{};
  int reads_started_ = 0;
  int hung_up_ = 0;
  bool interrupted_ = false;
  std::optional<Clock::time_point> closed_at_;
  std::string fault_;
};

}  // namespace tickwell::test
