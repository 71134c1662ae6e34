#include <windows.h>

#include <algorithm>

#include "link/event_count.h"

namespace tickwell {

// A slim lock and a condition variable: Wine keeps both in the process, where the C++ library's
// condition variable takes a server object for every wake-up.
struct EventCount::Counted {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  uint64_t count = 0;
};

EventCount::EventCount() : counted_(std::make_unique<Counted>()) {}

EventCount::~EventCount() = default;

uint64_t EventCount::count() const {
  ::AcquireSRWLockShared(&counted_->lock);
  const uint64_t count = counted_->count;
  ::ReleaseSRWLockShared(&counted_->lock);
  return count;
}

void EventCount::Raise() {
  ::AcquireSRWLockExclusive(&counted_->lock);
  ++counted_->count;
  ::ReleaseSRWLockExclusive(&counted_->lock);
  ::WakeAllConditionVariable(&counted_->changed);
}

void EventCount::WaitUntil(uint64_t seen, Clock::time_point deadline) const {
  ::AcquireSRWLockExclusive(&counted_->lock);
  while (counted_->count == seen) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      break;
    }
    // A far deadline is waited for in the longest finite steps.
    const DWORD step = static_cast<DWORD>(std::min<int64_t>(left.count(), INFINITE - 1));
    ::SleepConditionVariableSRW(&counted_->changed, &counted_->lock, step, 0);
  }
  ::ReleaseSRWLockExclusive(&counted_->lock);
}

}  // namespace tickwell
