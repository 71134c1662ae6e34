#include "link/awaited_reply.h"

namespace tickwell {
namespace {

// A hexadecimal digit of either case; -1 for any other byte.
int HexDigit(uint8_t byte) {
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

}  // namespace

bool Answers(const AwaitedReply& awaited, int node, std::span<const uint8_t> frame) {
  // Two address digits, two code letters and the end byte at least.
  if (frame.size() < 5) {
    return false;
  }
  const int high = HexDigit(frame[0]);
  const int low = HexDigit(frame[1]);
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
