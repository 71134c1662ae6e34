// When a node's outputs are on, from its channel settings and the time since its cycling started.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "sim/types.h"

namespace tickwell::sim {

// The times count in these units.
inline constexpr std::chrono::milliseconds kTimeUnit{100};

using Channels = std::array<ChannelState, kChannelCount>;
using Outputs = std::array<bool, kChannelCount>;

// Each enabled output is on for its ON time, then off for its OFF time, over and over from the
// start of the cycling; every output is off while the cycling is stopped.
Outputs OutputsAt(const Channels& channels, bool running, std::chrono::milliseconds elapsed);

// How long after elapsed the next output switches; nothing when none ever will.
std::optional<std::chrono::milliseconds> NextSwitch(const Channels& channels, bool running,
                                                    std::chrono::milliseconds elapsed);

}  // namespace tickwell::sim
