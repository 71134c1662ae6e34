#pragma once

#include <cstdint>

namespace tickwell {

// Small numbers (channel, enable bits, model, running state) travel as 0x20 plus the number.
inline constexpr int kSmallNumberBase = 0x20;
// The node ID travels as 0x2F minus the ID.
inline constexpr int kNodeIdBase = 0x2F;

inline char EncodeSmallNumber(int number) {
  return static_cast<char>(kSmallNumberBase + number);
}
inline int DecodeSmallNumber(uint8_t byte) {
  return byte - kSmallNumberBase;
}
inline int DecodeNodeId(uint8_t byte) {
  return kNodeIdBase - byte;
}

// Times are written by EncodeHexPair (link/frame.h), as the node address is.

// Reads a value from exactly two characters: leading white space, an optional sign, then hex
// digits of either case up to the first other character. No digit gives 0.
int DecodeHexPair(const uint8_t* digits);

}  // namespace tickwell
