#pragma once

#include <cstdint>

namespace tickwell {

struct VersionNumbers {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t build = 0;
  uint16_t revision = 0;
};

// The running program file's version; false when it cannot be read (the numbers stay 0).
bool ReadProgramVersion(VersionNumbers& version);

}  // namespace tickwell
