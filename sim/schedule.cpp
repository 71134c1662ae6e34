/*
 * Works out each channel's output from the elapsed time alone, as a repeating ON then OFF period,
 * so no state is kept between calls. OutputsAt and NextSwitch share Cycles and Period, which keeps
 * them agreed on when a switch falls.
 */
#include "sim/schedule.h"

#include <algorithm>

namespace tickwell::sim {
namespace {

// An output that switches: enabled, with both an ON and an OFF time (a zero time, which the
// set-times command can give, holds it steady).
bool Cycles(const ChannelState& channel, bool running) {
  // Both times being above zero also keeps Period from being zero where it divides elapsed.
  return running && channel.enabled != 0 && channel.on_time > 0 && channel.off_time > 0;
}

std::chrono::milliseconds Period(const ChannelState& channel) {
  return (channel.on_time + channel.off_time) * kTimeUnit;
}

}  // namespace

Outputs OutputsAt(const Channels& channels, bool running, std::chrono::milliseconds elapsed) {
  Outputs outputs{};
  for (size_t k = 0; k < channels.size(); ++k) {
    const ChannelState& channel = channels[k];
    const bool steady_on = running && channel.enabled != 0 && channel.on_time > 0;
    outputs[k] = Cycles(channel, running) ? elapsed % Period(channel) < channel.on_time * kTimeUnit
                                          : steady_on;
  }
  return outputs;
}

std::optional<std::chrono::milliseconds> NextSwitch(const Channels& channels, bool running,
                                                    std::chrono::milliseconds elapsed) {
  std::optional<std::chrono::milliseconds> next;
  for (const ChannelState& channel : channels) {
    if (!Cycles(channel, running)) {
      continue;
    }
    const auto phase = elapsed % Period(channel);
    const auto on = channel.on_time * kTimeUnit;
    // With ON 3 and OFF 2 the period is 500 ms: at 1200 the phase is 200, leaving 100 until off;
    // at 1300 it is 300, already off, leaving 200.
    const auto until = phase < on ? on - phase : Period(channel) - phase;
    next = next ? std::min(*next, until) : until;
  }
  return next;
}

}  // namespace tickwell::sim
