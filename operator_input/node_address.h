// The addresses a node may have on a gateway's line, as the dialog's node field and
// tickwell-cli's lists, plans and backups take them.
#pragma once

#include <cstdint>
#include <string>

namespace tickwell {

inline constexpr int kMaxNode = 254;

inline bool NodeInRange(int64_t node) {
  return node >= 0 && node <= kMaxNode;
}

// "0 to 254", as the messages name the range.
inline std::string NodeRangeText() {
  return "0 to " + std::to_string(kMaxNode);
}

}  // namespace tickwell
