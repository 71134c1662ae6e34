/*
 * Adds the user and system time that getrusage reports for the whole process.
 */
#include <sys/resource.h>

#include "bench/process_cpu.h"

namespace tickwell {
namespace {

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

double ProcessCpuSeconds() {
  // Zeroed before the call fills it.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}  // namespace tickwell
