// Byte encodings of the gateway protocol, as the gateway's side writes and reads them. They are
// kept apart from link/'s on purpose: the simulator stands for the other end of the wire, so a
// mistake in the program's framing shows as a disagreement instead of being shared by both ends.
// Only how frames are shown in the log comes from link/ (link/frame_text.h).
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
