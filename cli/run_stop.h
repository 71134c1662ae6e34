#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/stop_request.h"
#include "protocol/session.h"

namespace tickwell::cli {

// The stop of a whole run: once requested, the exchange in flight on every gateway ends at once
// and nothing more is sent. Before the run begins, while the command line and its files are
// read, nothing has been sent, and a request ends the program at once.
class RunStop {
 public:
  // The stop of a run that has begun.
  RunStop() = default;
  // The stop of a run that begins with Begin; before_run says that a request ended the program
  // before then.
  explicit RunStop(std::function<void(StopSignal)> before_run);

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

  // From now on a request stops the run instead of ending the program, whose end this waits for
  // when a request came first.
  void Begin();
  // Once, from any thread. Before Begin it says so with before_run and ends the program with the
  // request's exit status.
  void Request(StopSignal signal);
  std::optional<StopSignal> requested() const;
  // Waits until the time or the request, whichever comes first; true when requested.
  bool WaitUntil(std::chrono::steady_clock::time_point time) const;

 private:
  const std::function<void(StopSignal)> before_run_;
  mutable std::mutex mutex_;
  mutable std::condition_variable requested_change_;
  bool begun_ = true;  // under mutex_, as requested_ and sessions_ are
  std::optional<StopSignal> requested_;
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
