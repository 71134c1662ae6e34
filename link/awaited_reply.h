#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tickwell {

// The reply that a sent frame waits for: the command's two letters in lower case and, for a
// command on one output, that output's channel byte, which a reply that carries data must have
// first.
struct AwaitedReply {
  std::array<char, 2> code;
  std::optional<uint8_t> channel;
};

// True when frame (address, code, data and end byte) answers awaited from node: the address is
// node's, the code the awaited one, and the channel the awaited one where the reply has one.
bool Answers(const AwaitedReply& awaited, int node, std::span<const uint8_t> frame);

}  // namespace tickwell
