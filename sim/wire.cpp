/*
 * Turns small numbers, node IDs and byte values into the protocol's characters and back, without
 * checking ranges when writing.
 */
#include "sim/wire.h"

namespace tickwell::sim {
namespace {

std::optional<int> HexDigitValue(char c, HexCase letter_case) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (letter_case == HexCase::kEither && c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return std::nullopt;
}

}  // namespace

char SmallNumberByte(int number) {
  return static_cast<char>(0x20 + number);
}

int SmallNumberOf(char byte) {
  // The cast matters where char is signed: 0xC8 gives 200 - 32 = 168, not a negative number. Bytes
  // below 0x20 do give one.
  return static_cast<unsigned char>(byte) - 0x20;
}

char IdByte(int id) {
  // ID 3 gives 0x2C, a comma.
  return static_cast<char>(0x2F - id);
}

std::string HexDigits(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Higher bits are dropped: 0x1A7 gives "A7", and -1 gives "FF".
  const int low = value & 0xFF;
  return {kDigits[low >> 4], kDigits[low & 0x0F]};
}

std::optional<int> ParseHexDigits(std::string_view digits, HexCase letter_case) {
  if (digits.size() != 2) {
    return std::nullopt;
  }
  const auto high = HexDigitValue(digits[0], letter_case);
  const auto low = HexDigitValue(digits[1], letter_case);
  if (!high || !low) {
    return std::nullopt;
  }
  // "1f" gives 1 * 16 + 15 = 31 with kEither, and nothing with kUpperOnly.
  return *high * 16 + *low;
}

}  // namespace tickwell::sim
