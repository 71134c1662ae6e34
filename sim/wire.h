// Byte encodings of the gateway protocol.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tickwell::sim {

inline constexpr char kEndByte = '\xC8';

// Channel index, enable bits, model and extended code, running state: 0x20 plus the number.
char SmallNumberByte(int number);
int SmallNumberOf(char byte);

// The node ID travels as 0x2F minus the ID.
char IdByte(int id);

// Two upper-case hexadecimal digits of the low byte of value.
std::string HexDigits(int value);

enum class HexCase { kUpperOnly, kEither };
// Exactly two hexadecimal digits; nothing else is accepted.
std::optional<int> ParseHexDigits(std::string_view digits, HexCase letter_case);

}  // namespace tickwell::sim
