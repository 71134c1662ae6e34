/*
 * Keeps the count under a mutex and wakes every waiter through a condition variable when it rises.
 */
#include <condition_variable>
#include <mutex>

#include "link/event_count.h"

namespace tickwell {

struct EventCount::Counted {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t count = 0;
};

EventCount::EventCount() : counted_(std::make_unique<Counted>()) {}

EventCount::~EventCount() = default;

uint64_t EventCount::count() const {
  std::lock_guard lock(counted_->mutex);
  return counted_->count;
}

void EventCount::Raise() {
  {
    std::lock_guard lock(counted_->mutex);
    ++counted_->count;
  }
  counted_->changed.notify_all();
}

void EventCount::WaitUntil(uint64_t seen, Clock::time_point deadline) const {
  std::unique_lock lock(counted_->mutex);
  // The predicate is checked before the first sleep, so a raise since seen was read returns at
  // once; spurious wake-ups keep waiting.
  counted_->changed.wait_until(lock, deadline, [&] { return counted_->count != seen; });
}

}  // namespace tickwell
