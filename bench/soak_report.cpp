/*
 * Keeps the running tallies of a phase and prints them to standard output as one indented block.
 * Wrong and NoteDescriptors are called while the phase runs; PrintPhase only reads.
 */
#include "bench/soak_report.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "link/link_errors.h"

namespace tickwell {
namespace {

constexpr size_t kWrongShown = 10;

}  // namespace

void PhaseReport::Wrong(std::string what) {
  // Every call counts but only the first ten texts are kept, so 25 wrong results print as 25 with
  // ten lines below, and a bad run cannot flood the output.
  ++wrong;
  if (wrong_shown.size() < kWrongShown) {
    wrong_shown.push_back(std::move(what));
  }
}

void PhaseReport::NoteDescriptors(int descriptors) {
  peak_descriptors = std::max(peak_descriptors, descriptors);
}

void PrintPhase(const PhaseReport& report) {
  // 5 s of CPU time over 10000 exchanges gives 0.5 ms; a phase without exchanges gives 0 instead
  // of dividing by zero.
  const double per_exchange_ms =
      report.exchanges > 0 ? report.cpu_seconds * 1000.0 / report.exchanges : 0.0;
  std::printf("%s: %d exchanges in %.1f s, link opened %d times, longest exchange %lld ms\n",
              report.name, report.exchanges, report.wall_seconds, report.opens,
              static_cast<long long>(report.longest.count()));
  std::printf("  CPU time per exchange: %.3f ms (link, exchange and simulator, one process)\n",
              per_exchange_ms);
  std::printf("  faults:");
  for (const auto& [fault, count] : report.faults) {
    std::printf(" %s %d;", FaultName(fault), count);
  }
  std::printf("\n  failures by cause:%s\n", report.failures.empty() ? " none" : "");
  // Includes the time-outs that faults were meant to cause, so entries here do not by themselves
  // mean a failed soak.
  for (const auto& [cause, count] : report.failures) {
    std::printf("    %6d  code %-6d %s\n", count, cause, FormatLinkError(cause).c_str());
  }
  std::printf("  timed out where a reply was due (a loaded machine): %d\n",
              report.timed_out_under_load);
  std::printf("  open descriptors at most %d while the link was open\n", report.peak_descriptors);
  std::printf("  plainly wrong: %d\n", report.wrong);
  for (const std::string& what : report.wrong_shown) {
    std::printf("    %s\n", what.c_str());
  }
}

}  // namespace tickwell
