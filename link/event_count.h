#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tickwell {

// Counts events so that a waiter never misses one: it reads count() before it checks its
// condition, and waits only while no event has come since.
class EventCount {
 public:
  using Clock = std::chrono::steady_clock;

  uint64_t count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }

  // Any thread.
  void Raise() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }

  // Returns once an event has come since seen was read, or at the deadline.
  void WaitUntil(uint64_t seen, Clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return count_ != seen; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  uint64_t count_ = 0;
};

}  // namespace tickwell
