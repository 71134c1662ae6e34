// The user's request that the program stop: SIGINT and SIGTERM, or on Windows Ctrl-C,
// Ctrl-Break and the console's closing.
#pragma once

#include <optional>

namespace tickwell {

enum class StopSignal {
  kInterrupt,  // SIGINT; Ctrl-C and Ctrl-Break
  kTerminate,  // SIGTERM; the console closing
};

// The status of a program that a request ended, 128 and the signal's number as a shell reports
// it, on Windows too, so that a script reads one status on both systems.
inline int StopExitStatus(StopSignal signal) {
  return signal == StopSignal::kTerminate ? 143 : 130;
}
// The request as the system names it: "SIGINT" or "SIGTERM", on Windows "Ctrl-C" or "the
// console's closing".
const char* StopSignalName(StopSignal signal);

// Before any thread starts: from now on the requests reach only WaitForStopRequest, and a write
// to a pipe that nobody reads fails instead of ending the program.
void PrepareForStopRequests();
// Returns the next request once it has come, or nothing once EndStopWaits has been called.
std::optional<StopSignal> WaitForStopRequest();
// Ends the wait that runs, and every later one, at once.
void EndStopWaits();
// Ends the program at once with status, from any thread, whatever the others are doing.
[[noreturn]] void EndProgramNow(int status);

}  // namespace tickwell
