#include <pthread.h>
#include <signal.h>

#include "sim/stop_request.h"

namespace tickwell::sim {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void PrepareForStopRequest() {
  // Blocked before the serving thread starts, so that only sigwait below takes them.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A reader that closes the output pipe must not end the simulator.
  signal(SIGPIPE, SIG_IGN);
}

void WaitForStopRequest() {
  const sigset_t signals = StopSignals();
  int signal_number = 0;
  sigwait(&signals, &signal_number);
}

}  // namespace tickwell::sim
