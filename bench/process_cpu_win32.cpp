/*
 * Adds the kernel and user time that GetProcessTimes reports for this process.
 */
#include <windows.h>

#include "bench/process_cpu.h"

namespace tickwell {
namespace {

// A FILETIME counts 100 ns steps.
double Seconds(const FILETIME& time) {
  // The high half counts in units of 2^32: high 1 and low 0 are 4294967296 steps, about 429.5 s.
  const ULONGLONG steps = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<double>(steps) / 1e7;
}

}  // namespace

double ProcessCpuSeconds() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    return 0;
  }
  return Seconds(kernel) + Seconds(user);
}

}  // namespace tickwell
