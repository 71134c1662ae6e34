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
  bool silent = false;
  int answer_limit = -1;  // replies left before the node falls silent; -1: no limit
  std::chrono::milliseconds reply_delay{0};
};

// command is the frame without its address and end byte. Returns the reply's code letters and
// data, or nothing for a command the node does not take (unknown, wrong length, bad argument).
std::optional<std::string> Answer(Node& node, std::string_view command);

}  // namespace tickwell::sim
