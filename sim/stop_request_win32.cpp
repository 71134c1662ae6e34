#include <windows.h>

#include "sim/stop_request.h"

namespace tickwell::sim {
namespace {

// Set by the console's handler thread; manual reset, so a request before the wait is kept.
HANDLE stop_requested = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    ::SetEvent(stop_requested);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void PrepareForStopRequest() {
  stop_requested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void WaitForStopRequest() {
  ::WaitForSingleObject(stop_requested, INFINITE);
}

}  // namespace tickwell::sim
