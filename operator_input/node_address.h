// The addresses a node may have on a gateway's line, as the dialog's node field and
// tickwell-cli's lists, plans and backups take them.
#pragma once

#include <cstdint>

namespace tickwell {

inline constexpr int kMaxNode = 254;

inline bool NodeInRange(int64_t node) {
  return node >= 0 && node <= kMaxNode;
}

}  // namespace tickwell
