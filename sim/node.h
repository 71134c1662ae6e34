// One node behind the gateway and how it answers a command.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "sim/types.h"

namespace tickwell::sim {

struct Node {
  NodeConfig config;
  std::array<ChannelState, kChannelCount> channels{};
  bool running = false;
  std::chrono::steady_clock::time_point running_since{};  // when the cycling last started
  bool silent = false;
  bool ignores_times = false;  // answers "OT" and keeps the times it has
  int answer_limit = -1;       // replies left before the node falls silent; -1: no limit
  std::chrono::milliseconds reply_delay{0};
};

// The node served when none is given: some outputs enabled and each with times of its own, so
// that a client shows something the moment it connects.
NodeConfig DefaultNodeConfig();

// command is the frame without its address and end byte. Returns the reply's code letters and
// data, or nothing for a command the node does not take (unknown, wrong length, bad argument).
std::optional<std::string> Answer(Node& node, std::string_view command);

}  // namespace tickwell::sim
