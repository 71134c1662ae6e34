/*
 * A thread of its own sleeps until the deadline that Arm sets, and ends the process if Disarm has
 * not cleared it by then. The mutex guards all that the two sides share.
 */
#include "bench/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace tickwell {

// thread_ is the last member, so everything Watch uses exists before the thread starts.
Watchdog::Watchdog() : thread_(&Watchdog::Watch, this) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Watchdog::Arm(std::string what, std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mutex_);
    what_ = std::move(what);
    limit_ = limit;
    deadline_ = Clock::now() + limit;
  }
  changed_.notify_all();
}

void Watchdog::Disarm() {
  std::lock_guard lock(mutex_);
  // Needs no notify: the thread wakes at the old deadline, finds none and waits again.
  deadline_.reset();
}

void Watchdog::Watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!deadline_) {
      changed_.wait(lock);
      continue;
    }
    // A copy, because the wait releases the lock and Arm or Disarm may change deadline_ meanwhile.
    // Every wake-up goes back to the top and looks again.
    const Clock::time_point deadline = *deadline_;
    if (Clock::now() < deadline) {
      changed_.wait_until(lock, deadline);
      continue;
    }
    std::fprintf(stderr, "tickwell-soak: %s hung: still running after %lld ms\n", what_.c_str(),
                 static_cast<long long>(limit_.count()));
    std::fflush(stderr);
    // Runs no destructors, which could block on the hung step.
    std::_Exit(kHungExitStatus);
  }
}

}  // namespace tickwell
