#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/stop_request.h"

namespace tickwell {
namespace {

std::atomic<bool> waits_ended{false};

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

const char* StopSignalName(StopSignal signal) {
  return signal == StopSignal::kTerminate ? "SIGTERM" : "SIGINT";
}

void PrepareForStopRequests() {
  // Blocked before any other thread starts, so that only sigwait below takes them.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::optional<StopSignal> WaitForStopRequest() {
  const sigset_t signals = StopSignals();
  int number = 0;
  if (waits_ended.load() || sigwait(&signals, &number) != 0 || waits_ended.load()) {
    return std::nullopt;
  }
  return number == SIGTERM ? StopSignal::kTerminate : StopSignal::kInterrupt;
}

void EndStopWaits() {
  waits_ended.store(true);
  // Blocked everywhere, it stays pending until a wait takes it, which then finds the waits
  // ended: none is left waiting, whenever it starts.
  kill(getpid(), SIGTERM);
}

void EndProgramNow(int status) {
  std::_Exit(status);
}

}  // namespace tickwell
