// The CPU time a process has used, to show that waiting costs nothing.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace tickwell::sim::test {

// pid 0: this process, with the simulator's serving thread in it.
std::chrono::nanoseconds CpuTime(pid_t pid = 0);

}  // namespace tickwell::sim::test
