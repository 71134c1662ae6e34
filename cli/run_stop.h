#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/stop_request.h"
#include "protocol/session.h"

namespace tickwell::cli {

// The stop of a whole run: once requested, the exchange in flight on every gateway ends at once
// and nothing more is sent.
class RunStop {
 public:
  // Holds a gateway's session in the stop for as long as it exists. A run asks requested()
  // before each node, so a session added after the request is not used.
  class Member {
   public:
    Member(RunStop& stop, Session& session);
    ~Member();
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

   private:
    RunStop& stop_;
    Session& session_;
  };

  // Once, from any thread.
  void Request(StopSignal signal);
  std::optional<StopSignal> requested() const;
  // Waits until the time or the request, whichever comes first; true when requested.
  bool WaitUntil(std::chrono::steady_clock::time_point time) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable requested_change_;
  std::optional<StopSignal> requested_;  // under mutex_, as sessions_ is
  std::vector<Session*> sessions_;
};

// While it exists, the user's first stop request stops the run and a second one ends the
// program at once, with the second's exit status.
class StopWatch {
 public:
  explicit StopWatch(RunStop& stop);
  ~StopWatch();
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

 private:
  std::thread watcher_;
};

}  // namespace tickwell::cli
