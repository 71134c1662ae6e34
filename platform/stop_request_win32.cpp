#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "platform/stop_request.h"

namespace tickwell {
namespace {

// Set by the console's handler thread; auto reset, so a request before the wait is kept for it
// and each wait takes one.
HANDLE request_event = nullptr;
std::atomic<StopSignal> requested{StopSignal::kInterrupt};
std::atomic<bool> waits_ended{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    requested.store(StopSignal::kInterrupt);
  } else if (event == CTRL_CLOSE_EVENT) {
    requested.store(StopSignal::kTerminate);
  } else {
    return FALSE;
  }
  ::SetEvent(request_event);
  return TRUE;
}

}  // namespace

const char* StopSignalName(StopSignal signal) {
  return signal == StopSignal::kTerminate ? "the console's closing" : "Ctrl-C";
}

// A write to a closed pipe fails on Windows anyway.
void PrepareForStopRequests() {
  request_event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::optional<StopSignal> WaitForStopRequest() {
  if (waits_ended.load() || ::WaitForSingleObject(request_event, INFINITE) != WAIT_OBJECT_0 ||
      waits_ended.load()) {
    return std::nullopt;
  }
  return requested.load();
}

void EndStopWaits() {
  waits_ended.store(true);
  ::SetEvent(request_event);
}

// Not ExitProcess: it ends the other threads first and then runs the DLLs' detach code, which a
// thread ended in the middle of a read can leave waiting (Wine ends such a process with SIGKILL).
void EndProgramNow(int status) {
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  // TerminateProcess returns before the end it started.
  std::_Exit(status);
}

}  // namespace tickwell
