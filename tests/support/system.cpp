/*
 * Measures the process itself, through the Windows API or through POSIX clocks and /proc, so that
 * tests can compare the figures before and after some work.
 */
#include "tests/support/system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <time.h>
#endif

namespace tickwell::test {

double ProcessCpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  // FILETIME splits a 64-bit count into two halves: a high part of 1 with a low part of 0 is
  // 4294967296 ticks, about 429.5 seconds.
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;  // in 100 ns
#else
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

int OpenDescriptors() {
#ifdef _WIN32
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return static_cast<int>(count);
#else
  // Stays 0 when /proc/self/fd cannot be opened.
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) {
      ++count;
    }
    ::closedir(dir);
  }
  return count;
#endif
}

}  // namespace tickwell::test
