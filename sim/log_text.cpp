/*
 * Builds the text byte by byte, so "a b" becomes a\x20b. Only the view is shortened, not the
 * caller's bytes.
 */
#include "sim/log_text.h"

#include "sim/wire.h"

namespace tickwell::sim {

std::string LogText(std::string_view bytes) {
  if (!bytes.empty() && bytes.back() == kEndByte) {
    bytes.remove_suffix(1);
  }
  std::string text;
  for (const char byte : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and reach HexDigits as such.
    const auto value = static_cast<unsigned char>(byte);
    if (value > 0x20 && value < 0x7F && value != '\\') {
      text += byte;
    } else {
      text += "\\x" + HexDigits(value);
    }
  }
  return text;
}

}  // namespace tickwell::sim
