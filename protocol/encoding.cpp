/*
 * Reads the two-character hexadecimal values found in replies.
 */
#include "protocol/encoding.h"

#include <cstring>

#include "link/hex_digit.h"

namespace tickwell {
namespace {

constexpr int kPairLength = 2;

bool IsWhiteSpace(uint8_t c) {
  // strchr also finds the terminating zero, so a zero byte has to be ruled out first.
  return c != 0 && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

}  // namespace

// "1F" gives 31, " 7" gives 7 and "-A" gives -10; a sign uses up one of the two characters.
int DecodeHexPair(const uint8_t* digits) {
  int at = 0;
  while (at < kPairLength && IsWhiteSpace(digits[at])) {
    ++at;
  }
  bool negative = false;
  if (at < kPairLength && (digits[at] == '+' || digits[at] == '-')) {
    negative = digits[at] == '-';
    ++at;
  }
  int value = 0;
  for (; at < kPairLength && HexDigitValue(digits[at]) >= 0; ++at) {
    value = value * 16 + HexDigitValue(digits[at]);
  }
  return negative ? -value : value;
}

}  // namespace tickwell
