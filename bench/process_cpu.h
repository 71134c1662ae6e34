// The CPU time this process has spent, each system's way (process_cpu_posix, process_cpu_win32).
#pragma once

namespace tickwell {

// User and system time of every thread so far, in seconds.
double ProcessCpuSeconds();

}  // namespace tickwell
