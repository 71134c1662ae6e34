#include "link/overlapped_serial_transport.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t Millis(milliseconds wait) {
  return static_cast<uint32_t>(wait.count());
}

// A read returns at once with the bytes that have arrived, and one with none waits for the first
// byte, up to the watch's limit ("If there are any bytes in the input buffer, ReadFile returns
// immediately with the bytes in the buffer", COMMTIMEOUTS), so that no read waits for more than
// has come. A write ends within its total time-out.
PortTimeouts SerialTimeouts(const Timing& timing) {
  return PortTimeouts{
      .read_interval = kPortTimeoutMax,
      .read_total_per_byte = kPortTimeoutMax,
      .read_total_constant = Millis(timing.serial_watch_limit),
      .write_total_per_byte = Millis(timing.serial_write_per_byte),
      .write_total_constant = Millis(timing.transport_timeout),
  };
}

// Until a deadline; Clock::time_point::max() for none.
Clock::time_point Until(milliseconds limit) {
  return limit == kNoLimit ? Clock::time_point::max() : Clock::now() + limit;
}

milliseconds Left(Clock::time_point until) {
  if (until == Clock::time_point::max()) {
    return kNoLimit;
  }
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(until - Clock::now()));
}

struct PortCallSet {
  std::unique_ptr<PortCall> watch;
  std::unique_ptr<PortCall> read;
  std::unique_ptr<PortCall> write;
};

// While no byte waits, a one-byte read is left pending (the watch), which ends when a byte comes;
// that byte is held and read first, and nothing else is read while the watch is pending, so the
// bytes keep their order. Every wait for a call is bounded and interruptible but the close's, which
// is bounded: a call that a driver does not end is left to the system rather than waited for.
class OverlappedSerialTransport final : public Transport {
 public:
  OverlappedSerialTransport(std::unique_ptr<SerialPortCalls> port, PortCallSet calls,
                            const Timing& timing)
      : port_(std::move(port)),
        watch_(std::move(calls.watch)),
        read_(std::move(calls.read)),
        write_(std::move(calls.write)),
        timing_(timing) {
    watch_->bytes.resize(1);
  }

  // The watch's read must end before the port closes, but a driver may cancel it late or never
  // ("CancelIoEx does not wait for all canceled operations to complete"): it is waited for within
  // serial_cancel_wait and, still pending then, left to the system as the port closes.
  ~OverlappedSerialTransport() override {
    if (watching_) {
      port_->Cancel(*watch_);
      if (!port_->AwaitEnd(*watch_, timing_.serial_cancel_wait)) {
        port_->LeaveToSystem(std::move(watch_));
      }
    }
  }

  // A port whose driver has gone fails the query (with ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND,
  // ERROR_DEVICE_REMOVED and the like; under Wine, a tty that has hung up with ERROR_NOT_READY):
  // the line is lost.
  int BytesWaiting() override {
    // The watch takes the first byte to come; until it has, nothing is read.
    if (watching_) {
      return 0;
    }
    const Result<size_t> queued = port_->Queued();
    if (!queued.ok()) {
      NoteLost(queued.cause);
    }
    return static_cast<int>(queued.value) + (held_ ? 1 : 0);
  }

  // Asks only for bytes that wait, which come at once: a read that fails, ends with none or does
  // not end within transport_timeout is the line's loss, one that the interrupt cut short is not.
  // The held byte is read either way.
  Result<size_t> Read(std::span<uint8_t> into) override {
    if (read_ == nullptr) {
      return Result<size_t>::Failure(UnusableCause());
    }
    size_t got = 0;
    if (held_ && !into.empty()) {
      into[0] = watch_->bytes[0];
      held_ = false;
      got = 1;
      into = into.subspan(1);
    }
    if (into.empty()) {
      return Result<size_t>::Success(got);
    }
    read_->bytes.resize(into.size());
    const Finished finished =
        Finish(read_, port_->StartRead(*read_, into.size()), timing_.transport_timeout);
    if (finished.outcome.ok() && finished.outcome.value > 0) {
      std::copy_n(read_->bytes.begin(), finished.outcome.value, into.begin());
      return Result<size_t>::Success(got + finished.outcome.value);
    }
    const int cause = finished.outcome.ok() ? kPortCallTimedOut : finished.outcome.cause;
    if (finished.end != CallWait::kInterrupted) {
      NoteLost(cause);
    }
    return got > 0 ? Result<size_t>::Success(got) : Result<size_t>::Failure(cause);
  }

  // The port's write time-out bounds the call, and a driver that does not keep it is cut short at
  // the same limit; a write that the time-out ended with part of the frame taken is cut short too.
  // A write that fails is the line's end (under Wine a hung-up tty fails it with ERROR_NOT_READY);
  // one cut short is not, unless its call could not be taken back.
  int Write(std::string_view bytes) override {
    if (write_ == nullptr) {
      return UnusableCause();
    }
    write_->bytes.assign(bytes.begin(), bytes.end());
    const milliseconds limit =
        timing_.serial_write_per_byte * static_cast<int>(bytes.size()) + timing_.transport_timeout;
    const Finished finished = Finish(write_, port_->StartWrite(*write_, bytes.size()), limit);
    if (finished.outcome.ok()) {
      return finished.outcome.value == bytes.size() ? 0 : kPortCallTimedOut;
    }
    if (finished.end == CallWait::kEnded || (finished.end == CallWait::kLimit && !write_)) {
      NoteLost(finished.outcome.cause);
    }
    return finished.outcome.cause;
  }

  // Returns once a byte is held, at the limit, once interrupted or once the line is lost; a watch
  // that ends with nothing is made again.
  void WaitReadable(milliseconds limit) override {
    const Clock::time_point until = Until(limit);
    while (LossCause() == 0 && !held_) {
      if (!watching_) {
        if (empty_watch_ && !PauseAfterEmptyWatch(until)) {
          return;
        }
        StartWatch();
      } else if (port_->Await(*watch_, Left(until)) == CallWait::kEnded) {
        TakeWatch();
      } else {
        return;
      }
    }
  }

  void Pause(milliseconds limit) override { port_->Pause(limit); }
  void Interrupt() override { port_->Interrupt(); }

 private:
  // How a read or a write ended: its outcome, and whether its wait was cut short, by the interrupt
  // or at its limit.
  struct Finished {
    Result<size_t> outcome;
    CallWait end = CallWait::kEnded;
  };

  // Waits for call, just started, to end within limit or until interrupted. One that has not is
  // cancelled and waited for within serial_cancel_wait, and one that has not ended even then is
  // left to the system (call is null after). A call cut short that does not end well fails with
  // kPortCallAborted when interrupted, else with kPortCallTimedOut.
  Finished Finish(std::unique_ptr<PortCall>& call, const Result<bool>& started,
                  milliseconds limit) {
    if (!started.ok()) {
      return {Result<size_t>::Failure(started.cause)};
    }
    // Only a call that is pending is waited for.
    if (started.value) {
      return {port_->Outcome(*call)};
    }
    const CallWait waited = port_->Await(*call, limit);
    if (waited == CallWait::kEnded) {
      return {port_->Outcome(*call)};
    }
    port_->Cancel(*call);
    const auto cut = Result<size_t>::Failure(waited == CallWait::kInterrupted ? kPortCallAborted
                                                                              : kPortCallTimedOut);
    if (!port_->AwaitEnd(*call, timing_.serial_cancel_wait)) {
      port_->LeaveToSystem(std::move(call));
      return {cut, waited};
    }
    const Result<size_t> outcome = port_->Outcome(*call);
    return {outcome.ok() ? outcome : cut, waited};
  }

  // A call left to the system is never made again: the line was lost then, or was closing.
  int UnusableCause() const {
    const int lost = LossCause();
    return lost != 0 ? lost : kPortCallAborted;
  }

  // The watch is made: pending, or ended at once and taken.
  void StartWatch() {
    const Result<bool> started = port_->StartRead(*watch_, 1);
    if (!started.ok()) {
      NoteLost(started.cause);
      return;
    }
    watching_ = true;
    if (started.value) {
      TakeWatch();
    }
  }

  // Once the watch has ended: its byte is held, or it ended with nothing (at its limit, or as a
  // driver pleases), or it failed, which is the line's loss (under Wine, a tty that hangs up fails
  // it with ERROR_BROKEN_PIPE, and every read after it).
  void TakeWatch() {
    watching_ = false;
    const Result<size_t> got = port_->Outcome(*watch_);
    if (!got.ok()) {
      NoteLost(got.cause);
    } else if (got.value == 0) {
      empty_watch_ = true;
    } else {
      held_ = true;
    }
  }

  // A watch that ended with nothing is made again only idle_poll later, so that a driver that ends
  // it at once makes no spin. False once the wait is over instead: interrupted, or at its limit.
  bool PauseAfterEmptyWatch(Clock::time_point until) {
    const milliseconds left = Left(until);
    const bool whole = left > timing_.idle_poll;
    if (!port_->Pause(whole ? timing_.idle_poll : left) || !whole) {
      return false;
    }
    empty_watch_ = false;
    return true;
  }

  // Closed last, once no call is pending but those left to the system.
  std::unique_ptr<SerialPortCalls> port_;
  // Each null once left to the system.
  std::unique_ptr<PortCall> watch_;
  std::unique_ptr<PortCall> read_;
  std::unique_ptr<PortCall> write_;
  Timing timing_;
  // The watch, on the receive thread alone.
  bool watching_ = false;
  bool held_ = false;
  bool empty_watch_ = false;
};

}  // namespace

Result<std::unique_ptr<Transport>> OpenOverlappedSerial(
    Result<std::unique_ptr<SerialPortCalls>> port, const Timing& timing) {
  using Opened = Result<std::unique_ptr<Transport>>;
  if (!port.ok()) {
    return Opened::Failure(port.cause);
  }
  // Without them the port keeps the time-outs another program left, under which a read may wait
  // for more than has come, or the watch end at once with nothing.
  if (const int cause = port.value->SetTimeouts(SerialTimeouts(timing)); cause != 0) {
    return Opened::Failure(cause);
  }
  PortCallSet calls;
  for (std::unique_ptr<PortCall>* call : {&calls.watch, &calls.read, &calls.write}) {
    Result<std::unique_ptr<PortCall>> made = port.value->NewCall();
    if (!made.ok()) {
      return Opened::Failure(made.cause);
    }
    *call = std::move(made.value);
  }
  return Opened::Success(
      std::make_unique<OverlappedSerialTransport>(std::move(port.value), std::move(calls), timing));
}

}  // namespace tickwell
