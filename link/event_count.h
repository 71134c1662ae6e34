#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace tickwell {

// Counts events so that a waiter never misses one: it reads count() before it checks its
// condition, and waits only while no event has come since. Each system keeps the count under
// its own lock and condition (on Windows the system's, which wake a waiter without a trip
// through Wine's server).
class EventCount {
 public:
  using Clock = std::chrono::steady_clock;

  EventCount();
  ~EventCount();
  EventCount(const EventCount&) = delete;
  EventCount& operator=(const EventCount&) = delete;

  uint64_t count() const;
  // Any thread.
  void Raise();
  // Returns once an event has come since seen was read, or at the deadline.
  void WaitUntil(uint64_t seen, Clock::time_point deadline) const;

 private:
  struct Counted;
  const std::unique_ptr<Counted> counted_;
};

}  // namespace tickwell
