/*
 * Turns a frame's bytes into printable text, escaped first and then, if asked, repeated in hex.
 */
#include "link/frame_text.h"

#include "link/frame.h"

namespace tickwell {

std::string FrameText(std::string_view frame, FrameTextOptions options) {
  if (options.final_end_byte_left_out && !frame.empty() &&
      static_cast<uint8_t>(frame.back()) == kFrameEnd) {
    // This shortens the view itself, so the hex part leaves the end byte out too.
    frame.remove_suffix(1);
  }
  std::string text;
  for (const char c : frame) {
    const auto byte = static_cast<unsigned char>(c);
    // A literal backslash becomes \x5C, which keeps it apart from an escape.
    if (byte > 0x20 && byte < 0x7F && byte != '\\') {
      text.push_back(c);
    } else {
      text += "\\x";
      text += EncodeHexPair(byte);
    }
  }
  if (!options.with_hex) {
    return text;
  }
  text += "  [";
  for (size_t at = 0; at < frame.size(); ++at) {
    if (at > 0) {
      text.push_back(' ');
    }
    text += EncodeHexPair(static_cast<unsigned char>(frame[at]));
  }
  return text + ']';
}

}  // namespace tickwell
