/*
 * Takes a snapshot of the process from Linux's /proc and its CPU clock, for comparing two moments
 * of a run. Memory or descriptors that cannot be read are given as -1.
 */
#include "bench/process_figures.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/process_cpu.h"

namespace tickwell {
namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // stol skips the blanks and stops at the unit: "VmRSS:  5120 kB" gives 5120.
      return std::stol(line.substr(std::strlen("VmRSS:")));
    }
  }
  return -1;
}

int OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) {
    return -1;
  }
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Skips "." and "..", which are no descriptors.
    if (entry->d_name[0] != '.') {
      ++count;
    }
  }
  ::closedir(dir);
  return count - 1;  // the directory stream's own descriptor
}

}  // namespace

ProcessFigures MeasureProcess() {
  return {.resident_kb = ResidentKilobytes(),
          .open_descriptors = OpenDescriptors(),
          .cpu_seconds = ProcessCpuSeconds()};
}

}  // namespace tickwell
