/*
 * Builds command texts as two letters followed by any encoded arguments, and works out from such a
 * text which reply answers it.
 */
#include "protocol/commands.h"

#include <algorithm>
#include <cctype>

#include "link/frame.h"
#include "protocol/encoding.h"

namespace tickwell::command {
namespace {

constexpr char kStartCycling = 0x28;
constexpr char kStopCycling = 0x20;

}  // namespace

std::string AskModel() {
  return "MD";
}

std::string AskRunning() {
  return "OJ";
}

std::string AskEnableBits() {
  return "OH";
}

std::string AskTimes(int channel) {
  return std::string("OI") + EncodeSmallNumber(channel);
}

std::string SetEnableBits(int mask) {
  // Four bits go in each character, the low ones first: mask 0x13 gives 0x23 and 0x21, so the text
  // is "OC#!".
  return std::string("OC") + EncodeSmallNumber(mask & 0x0F) + EncodeSmallNumber((mask >> 4) & 0x0F);
}

std::string SetTimes(int channel, int on_time, int off_time) {
  return std::string("OT") + EncodeSmallNumber(channel) + EncodeHexPair(on_time) +
         EncodeHexPair(off_time);
}

std::string SetRunning(bool start) {
  return std::string("OL") + (start ? kStartCycling : kStopCycling);
}

AwaitedReply ReplyAwaited(std::string_view command) {
  std::string letters(command.substr(0, 2));
  // A shorter command is padded with zero bytes, so that there are two letters to copy.
  letters.resize(2);
  AwaitedReply awaited{.code = {}, .channel = std::nullopt};
  std::transform(letters.begin(), letters.end(), awaited.code.begin(), [](char letter) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  });
  if ((letters == "OI" || letters == "OT") && command.size() > 2) {
    // Kept as the encoded byte, not the number: channel 2 is 0x22 here.
    awaited.channel = static_cast<uint8_t>(command[2]);
  }
  return awaited;
}

}  // namespace tickwell::command
