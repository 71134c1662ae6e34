// What a soak phase counted, and how it is printed.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench/soak_faults.h"

namespace tickwell {

struct PhaseReport {
  const char* name = "";
  int exchanges = 0;
  int opens = 0;
  std::map<Fault, int> faults;
  std::map<int, int> failures;   // by cause
  int timed_out_under_load = 0;  // a success was due, the budget ran out first
  int wrong = 0;
  std::vector<std::string> wrong_shown;  // the first few
  std::chrono::milliseconds longest{0};
  double wall_seconds = 0;
  double cpu_seconds = 0;
  int peak_descriptors = 0;

  // Something plainly wrong: a lost or wrong reply, a result the fault does not explain.
  void Wrong(std::string what);
  void NoteDescriptors(int descriptors);
};

void PrintPhase(const PhaseReport& report);

}  // namespace tickwell
