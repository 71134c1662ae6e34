#pragma once

#include <cstdint>

namespace tickwell {

struct VersionNumbers {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  uint16_t revision = 0;
};

// The running program file's version; all 0 when it cannot be read.
VersionNumbers ReadProgramVersion();

}  // namespace tickwell
