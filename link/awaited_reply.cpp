#include "link/awaited_reply.h"

#include "link/hex_digit.h"

namespace tickwell {

bool Answers(const AwaitedReply& awaited, int node, std::span<const uint8_t> frame) {
  // Two address digits, two code letters and the end byte at least.
  if (frame.size() < 5) {
    return false;
  }
  const int high = HexDigitValue(frame[0]);
  const int low = HexDigitValue(frame[1]);
  if (high < 0 || low < 0 || high * 16 + low != node) {
    return false;
  }
  if (frame[2] != static_cast<uint8_t>(awaited.code[0]) ||
      frame[3] != static_cast<uint8_t>(awaited.code[1])) {
    return false;
  }
  const bool carries_data = frame.size() > 5;
  return !awaited.channel || !carries_data || frame[4] == *awaited.channel;
}

}  // namespace tickwell
