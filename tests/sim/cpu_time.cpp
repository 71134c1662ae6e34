/*
 * Reads the CPU clock of a process as one duration; a failing call marks the test failed without
 * ending it.
 */
#include "tests/sim/cpu_time.h"

#include <gtest/gtest.h>
#include <time.h>

namespace tickwell::sim::test {

std::chrono::nanoseconds CpuTime(pid_t pid) {
  clockid_t clock;
  timespec used{};
  EXPECT_EQ(::clock_getcpuclockid(pid, &clock), 0);
  EXPECT_EQ(::clock_gettime(clock, &used), 0);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

}  // namespace tickwell::sim::test
