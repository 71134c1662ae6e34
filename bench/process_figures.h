// What this process holds and has spent so far.
#pragma once

namespace tickwell {

struct ProcessFigures {
  long resident_kb = 0;      // VmRSS
  int open_descriptors = 0;  // entries of /proc/self/fd
  double cpu_seconds = 0;    // user and system time of every thread
};

ProcessFigures MeasureProcess();

}  // namespace tickwell
