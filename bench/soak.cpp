// tickwell-soak: many exchanges over loopback TCP and over a pty against the simulated gateway,
// with faults mixed in, and what failed, why, and what the process held and spent on the way.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/process_figures.h"
#include "bench/soak_options.h"
#include "bench/soak_phase.h"
#include "bench/soak_report.h"
#include "bench/watchdog.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;

long long Ms(std::chrono::milliseconds value) {
  return static_cast<long long>(value.count());
}

// Runs one transport's share of the soak and fills report. False means that the simulator was not
// reached or that some result was wrong; zero exchanges count as success and print nothing.
bool RunPhase(bool tcp, int exchanges, std::mt19937& random, Watchdog& watchdog,
              PhaseReport& report) {
  report.name = tcp ? "tcp" : "pty";
  if (exchanges == 0) {
    return true;
  }
  // Taken before DriveFaults so that the CPU figure is a difference. It covers the whole process,
  // including the threads that serve the simulator here.
  const ProcessFigures before = MeasureProcess();
  const auto started = Clock::now();
  if (!DriveFaults(tcp, exchanges, random, watchdog, report)) {
    std::fprintf(stderr, "tickwell-soak: the %s phase could not reach the simulator\n",
                 report.name);
    return false;
  }
  report.wall_seconds = std::chrono::duration<double>(Clock::now() - started).count();
  report.cpu_seconds = MeasureProcess().cpu_seconds - before.cpu_seconds;
  PrintPhase(report);
  return report.wrong == 0;
}

int Run(const SoakOptions& options) {
  const ProcessFigures start = MeasureProcess();
  const Timing timing = SoakTiming();
  // Default-constructed, to print the program's own waits beside the shrunk ones.
  const Timing production;
  const unsigned seed = options.seed ? *options.seed : std::random_device{}();
  std::printf("seed %u (replay with --seed %u)\n", seed, seed);
  std::printf(
      "timing shrunk for the soak: idle wait %lld ms, exchange budget %lld ms "
      "(the program's own: %lld ms, %lld ms)\n",
      Ms(timing.idle_poll), Ms(timing.exchange_budget), Ms(production.idle_poll),
      Ms(production.exchange_budget));
  // Gets the seed out before the long part, so it is not lost in a buffer if the process is
  // killed.
  std::fflush(stdout);

  // Both phases draw from this one generator, the second going on where the first stopped. A
  // replay therefore needs the same exchange counts as well as the same seed.
  std::mt19937 random(seed);
  bool good = true;
  {
    // The inner scope destroys the watchdog and reports before the closing figures are taken, so
    // nothing they hold is counted.
    Watchdog watchdog;
    PhaseReport tcp;
    PhaseReport pty;
    // A failed TCP phase skips the pty phase, but the figures below are still printed.
    good = RunPhase(true, options.tcp_exchanges, random, watchdog, tcp) &&
           RunPhase(false, options.pty_exchanges, random, watchdog, pty);
  }

  const ProcessFigures end = MeasureProcess();
  std::printf("resident memory: start %ld kB, end %ld kB\n", start.resident_kb, end.resident_kb);
  std::printf("open descriptors: start %d, end %d\n", start.open_descriptors, end.open_descriptors);
  // A difference in either direction fails the soak; 3 at the start and 5 at the end print 2.
  // Memory is reported without being judged.
  if (end.open_descriptors != start.open_descriptors) {
    std::printf("descriptors leaked: %d\n", end.open_descriptors - start.open_descriptors);
    good = false;
  }
  std::printf("%s\n", good ? "soak passed" : "soak FAILED");
  return good ? 0 : 1;
}

}  // namespace
}  // namespace tickwell

int main(int argc, char** argv) {
  const auto parsed =
      tickwell::ParseSoakCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, "tickwell-soak");
  }
  return tickwell::Run(parsed.options);
}
