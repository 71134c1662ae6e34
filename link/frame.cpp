/*
 * Builds outgoing frames as strings: for node 5, "MD" gains the end byte, then becomes "05MD" and
 * that byte.
 */
#include "link/frame.h"

#include <cstdio>

namespace tickwell {

std::string EncodeHexPair(int value) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(value));
  // Above 0xFF the leading digits stay: 0x123 gives "12".
  return std::string(digits, 2);
}

std::string WithFrameEnd(std::string_view command) {
  std::string text(command);
  text.push_back(static_cast<char>(kFrameEnd));
  return text;
}

std::string AddressedFrame(int node, std::string_view command_text) {
  return EncodeHexPair(node).append(command_text);
}

}  // namespace tickwell
