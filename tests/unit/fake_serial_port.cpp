#include "tests/unit/fake_serial_port.h"

#include <algorithm>
#include <utility>

#include "link/transport.h"

namespace tickwell::test {

class FakeSerialDriver::Call final : public PortCall {
 public:
  explicit Call(FakeSerialDriver& driver) : driver_(driver) {}
  ~Call() override {
    std::lock_guard lock(driver_.mutex_);
    if (state == State::kPending) {
      driver_.Fault("a pending call freed");
      std::erase(driver_.pending_, this);
    }
  }

  // Under the driver's lock.
  State state = State::kIdle;
  bool went_pending = false;
  bool read = false;
  size_t count = 0;
  std::optional<Clock::time_point> ends_empty_at;
  Result<size_t> outcome;

 private:
  FakeSerialDriver& driver_;
};

class FakeSerialDriver::Port final : public SerialPortCalls {
 public:
  explicit Port(FakeSerialDriver& driver) : driver_(driver) {}
  ~Port() override {
    std::lock_guard lock(driver_.mutex_);
    driver_.closed_at_ = Clock::now();
  }

  Result<std::unique_ptr<PortCall>> NewCall() override {
    return Result<std::unique_ptr<PortCall>>::Success(std::make_unique<Call>(driver_));
  }

  int SetTimeouts(const PortTimeouts& timeouts) override {
    std::lock_guard lock(driver_.mutex_);
    driver_.timeouts_ = timeouts;
    return driver_.rules_.set_timeouts_cause;
  }

  Result<size_t> Queued() override {
    std::lock_guard lock(driver_.mutex_);
    if (driver_.hung_up_ != 0) {
      return Result<size_t>::Failure(driver_.hung_up_);
    }
    return Result<size_t>::Success(driver_.arrived_.size());
  }

  Result<bool> StartRead(PortCall& call, size_t count) override {
    return driver_.Start(static_cast<Call&>(call), count, true);
  }

  Result<bool> StartWrite(PortCall& call, size_t count) override {
    return driver_.Start(static_cast<Call&>(call), count, false);
  }

  CallWait Await(PortCall& port_call, milliseconds limit) override {
    Call& call = static_cast<Call&>(port_call);
    std::unique_lock lock(driver_.mutex_);
    if (!call.went_pending) {
      driver_.Fault("a call waited for that ended at once");
    }
    const Clock::time_point until = Until(limit);
    for (;;) {
      if (call.state != State::kPending) {
        return CallWait::kEnded;
      }
      if (driver_.interrupted_) {
        return CallWait::kInterrupted;
      }
      if (call.ends_empty_at && Clock::now() >= *call.ends_empty_at) {
        driver_.EndWith(call, Result<size_t>::Success(0));
        continue;
      }
      const Clock::time_point next = std::min(until, call.ends_empty_at.value_or(until));
      if (driver_.changed_.wait_until(lock, next) == std::cv_status::timeout && next == until &&
          Clock::now() >= until) {
        return call.state == State::kPending ? CallWait::kLimit : CallWait::kEnded;
      }
    }
  }

  bool AwaitEnd(PortCall& port_call, milliseconds limit) override {
    Call& call = static_cast<Call&>(port_call);
    std::unique_lock lock(driver_.mutex_);
    if (!call.went_pending) {
      driver_.Fault("a call waited for that ended at once");
    }
    return driver_.changed_.wait_until(lock, Until(limit),
                                       [&] { return call.state != State::kPending; });
  }

  Result<size_t> Outcome(PortCall& port_call) override {
    Call& call = static_cast<Call&>(port_call);
    std::lock_guard lock(driver_.mutex_);
    if (call.state != State::kEnded) {
      driver_.Fault("the outcome of a call that has not ended");
    }
    return call.outcome;
  }

  void Cancel(PortCall& port_call) override {
    Call& call = static_cast<Call&>(port_call);
    std::lock_guard lock(driver_.mutex_);
    if (call.state == State::kPending && driver_.rules_.cancels) {
      driver_.EndWith(call, Result<size_t>::Failure(kPortCallAborted));
    }
  }

  void LeaveToSystem(std::unique_ptr<PortCall> call) override {
    std::lock_guard lock(driver_.mutex_);
    driver_.left_.push_back(std::move(call));
  }

  bool Pause(milliseconds limit) override {
    std::unique_lock lock(driver_.mutex_);
    return !driver_.changed_.wait_until(lock, Until(limit), [&] { return driver_.interrupted_; });
  }

  void Interrupt() override {
    std::lock_guard lock(driver_.mutex_);
    driver_.interrupted_ = true;
    driver_.changed_.notify_all();
  }

 private:
  // No limit is a day, longer than any test, which every system's wait takes.
  static Clock::time_point Until(milliseconds limit) {
    return Clock::now() + (limit == kNoLimit ? std::chrono::hours(24) : limit);
  }

  FakeSerialDriver& driver_;
};

FakeSerialDriver::~FakeSerialDriver() {
  // The system is done with what it kept.
  EndLeftCalls();
  left_.clear();
}

std::unique_ptr<SerialPortCalls> FakeSerialDriver::OpenPort() {
  return std::make_unique<Port>(*this);
}

void FakeSerialDriver::Arrive(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  arrived_.insert(arrived_.end(), bytes.begin(), bytes.end());
  for (Call* call : std::vector<Call*>(pending_)) {
    if (call->read) {
      TakeArrived(*call);
    }
  }
}

void FakeSerialDriver::HangUp(int cause) {
  std::lock_guard lock(mutex_);
  hung_up_ = cause;
  FailPendingCalls(cause);
}

void FakeSerialDriver::FailPending(int cause) {
  std::lock_guard lock(mutex_);
  FailPendingCalls(cause);
}

void FakeSerialDriver::FailPendingCalls(int cause) {
  for (Call* call : std::vector<Call*>(pending_)) {
    EndWith(*call, Result<size_t>::Failure(cause));
  }
}

void FakeSerialDriver::EndLeftCalls() {
  std::lock_guard lock(mutex_);
  for (const std::unique_ptr<PortCall>& left : left_) {
    Call& call = static_cast<Call&>(*left);
    if (call.state == State::kPending) {
      std::fill(call.bytes.begin(), call.bytes.end(), uint8_t{0xEE});
      EndWith(call, Result<size_t>::Failure(kPortCallAborted));
    }
  }
}

PortTimeouts FakeSerialDriver::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

int FakeSerialDriver::reads_started() const {
  std::lock_guard lock(mutex_);
  return reads_started_;
}

std::optional<FakeSerialDriver::Clock::time_point> FakeSerialDriver::closed_at() const {
  std::lock_guard lock(mutex_);
  return closed_at_;
}

size_t FakeSerialDriver::calls_left() const {
  std::lock_guard lock(mutex_);
  return left_.size();
}

size_t FakeSerialDriver::left_pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(left_.begin(), left_.end(), [](const auto& left) {
    return static_cast<const Call&>(*left).state == State::kPending;
  }));
}

std::string FakeSerialDriver::fault() const {
  std::lock_guard lock(mutex_);
  return fault_;
}

Result<bool> FakeSerialDriver::Start(Call& call, size_t count, bool read) {
  std::lock_guard lock(mutex_);
  if (call.state == State::kPending) {
    Fault("a call started again while pending");
  }
  if (hung_up_ != 0) {
    return Result<bool>::Failure(hung_up_);
  }
  call.read = read;
  call.count = count;
  call.went_pending = false;
  call.ends_empty_at.reset();
  call.state = State::kPending;
  if (read) {
    ++reads_started_;
    if (!arrived_.empty()) {
      TakeArrived(call);
      return Result<bool>::Success(true);
    }
    if (rules_.empty_read_after == milliseconds(0)) {
      call.state = State::kEnded;
      call.outcome = Result<size_t>::Success(0);
      return Result<bool>::Success(true);
    }
    if (rules_.empty_read_after) {
      call.ends_empty_at = Clock::now() + *rules_.empty_read_after;
    }
  } else if (!rules_.write_waits) {
    call.state = State::kEnded;
    call.outcome = Result<size_t>::Success(std::min(count, rules_.write_takes.value_or(count)));
    return Result<bool>::Success(true);
  }
  call.went_pending = true;
  pending_.push_back(&call);
  return Result<bool>::Success(false);
}

void FakeSerialDriver::EndWith(Call& call, Result<size_t> outcome) {
  call.outcome = outcome;
  call.state = State::kEnded;
  std::erase(pending_, &call);
  changed_.notify_all();
}

void FakeSerialDriver::TakeArrived(Call& call) {
  const size_t taken = std::min(call.count, arrived_.size());
  std::copy_n(arrived_.begin(), taken, call.bytes.begin());
  arrived_.erase(arrived_.begin(), arrived_.begin() + static_cast<std::ptrdiff_t>(taken));
  if (call.state == State::kPending) {
    EndWith(call, Result<size_t>::Success(taken));
  }
}

void FakeSerialDriver::Fault(const char* what) {
  if (fault_.empty()) {
    fault_ = what;
  }
}

}  // namespace tickwell::test
