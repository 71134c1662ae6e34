#pragma once

#include <cstdint>

namespace tickwell {

// The value of a hexadecimal digit of either case; -1 for any other byte.
inline int HexDigitValue(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    return byte - '0';
  }
  if (byte >= 'A' && byte <= 'F') {
    return byte - 'A' + 10;
  }
  if (byte >= 'a' && byte <= 'f') {
    return byte - 'a' + 10;
  }
  return -1;
}

}  // namespace tickwell
