// The fault driver of a soak: exchanges over one transport against a simulator of its own, with
// faults mixed in, each result checked against what its fault explains.
#pragma once

#include <random>

#include "bench/soak_report.h"
#include "bench/watchdog.h"
#include "link/timing.h"

namespace tickwell {

// The tests' shrunk waits with a shorter exchange budget: the exchanges that time out take most
// of a soak's time.
Timing SoakTiming();

// Runs exchanges over TCP, or over a pty when tcp is false, counting in report. False when the
// simulator could not be reached.
bool DriveFaults(bool tcp, int exchanges, std::mt19937& random, Watchdog& watchdog,
                 PhaseReport& report);

}  // namespace tickwell
