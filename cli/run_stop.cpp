#include "cli/run_stop.h"

#include <algorithm>
#include <utility>

namespace tickwell::cli {

RunStop::Member::Member(RunStop& stop, Session& session) : stop_(stop), session_(session) {
  std::lock_guard lock(stop_.mutex_);
  stop_.sessions_.push_back(&session_);
}

RunStop::Member::~Member() {
  std::lock_guard lock(stop_.mutex_);
  std::erase(stop_.sessions_, &session_);
}

RunStop::RunStop(std::function<void(StopSignal)> before_run)
    : before_run_(std::move(before_run)), begun_(false) {}

void RunStop::Begin() {
  std::lock_guard lock(mutex_);
  begun_ = true;
}

void RunStop::Request(StopSignal signal) {
  std::lock_guard lock(mutex_);
  if (!begun_) {
    // Held until the end, so that Begin cannot let the run start meanwhile.
    before_run_(signal);
    EndProgramNow(StopExitStatus(signal));
  }
  requested_ = signal;
  for (Session* session : sessions_) {
    session->AbortForGood();
  }
  requested_change_.notify_all();
}

bool RunStop::WaitUntil(std::chrono::steady_clock::time_point time) const {
  std::unique_lock lock(mutex_);
  // The predicate makes a request from before the wait count at once.
  return requested_change_.wait_until(lock, time, [this] { return requested_.has_value(); });
}

std::optional<StopSignal> RunStop::requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

StopWatch::StopWatch(RunStop& stop)
    : watcher_([&stop] {
        const std::optional<StopSignal> first = WaitForStopRequest();
        if (!first) {
          return;
        }
        stop.Request(*first);
        if (const std::optional<StopSignal> second = WaitForStopRequest()) {
          // Whatever still runs is left as it is: a write to a stuck output, an open.
          EndProgramNow(StopExitStatus(*second));
        }
      }) {}

StopWatch::~StopWatch() {
  // Must precede the join, since the watcher may still be blocked waiting for a signal.
  EndStopWaits();
  watcher_.join();
}

}  // namespace tickwell::cli
