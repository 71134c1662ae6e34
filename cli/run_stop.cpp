#include "cli/run_stop.h"

#include <algorithm>
#include <cstdlib>

namespace tickwell::cli {

RunStop::Member::Member(RunStop& stop, Session& session) : stop_(stop), session_(session) {
  std::lock_guard lock(stop_.mutex_);
  stop_.sessions_.push_back(&session_);
}

RunStop::Member::~Member() {
  std::lock_guard lock(stop_.mutex_);
  std::erase(stop_.sessions_, &session_);
}

void RunStop::Request(StopSignal signal) {
  std::lock_guard lock(mutex_);
  requested_ = signal;
  for (Session* session : sessions_) {
    session->Shutdown();
  }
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
          std::_Exit(StopExitStatus(*second));
        }
      }) {}

StopWatch::~StopWatch() {
  EndStopWaits();
  watcher_.join();
}

}  // namespace tickwell::cli
