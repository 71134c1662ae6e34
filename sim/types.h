// Plain values that describe the simulated nodes and the faults the gateway can inject.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace tickwell::sim {

inline constexpr int kChannelCount = 5;

// How many of the latest received frames the simulator keeps for inspection.
inline constexpr size_t kReceivedFramesKept = 256;

struct ChannelState {
  int enabled = 0;  // non-zero: the output takes part in the cycling
  int on_time = 10;
  int off_time = 10;

  bool operator==(const ChannelState&) const = default;
};

struct NodeConfig {
  int address = 1;
  int model = 1;
  std::optional<int> extended{};  // sent in the "md" reply when set (model 15 always sends one)
  int id = 3;
  // The state the node starts in.
  std::array<ChannelState, kChannelCount> channels{};
  bool running = false;  // cycling active
};

// Bytes the gateway puts in front of a reply.
enum class Injection {
  kStatusFrame,        // "00gq" with status 1
  kGarbageFrame,       // a complete frame with an unknown code
  kUnterminatedFrame,  // a few bytes without an end byte, so they run into the reply
  kOversizeFrame,      // 130 bytes before the end byte, longer than a client buffer
};

}  // namespace tickwell::sim
