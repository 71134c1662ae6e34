// The one shrunk Timing of the tests and of tickwell-soak. Header-only and needing nothing but
// link/timing.h, so the soak, built only beside the tests, includes it without linking them.
#pragma once

#include "link/timing.h"

namespace tickwell::test {

// The production waits shrunk so that a suite of exchanges runs in seconds.
inline Timing FastTiming() {
  Timing timing;
  timing.idle_poll = milliseconds(5);
  timing.open_limit = milliseconds(500);
  timing.connect_wait = milliseconds(300);
  timing.exchange_budget = milliseconds(400);
  return timing;
}

}  // namespace tickwell::test
