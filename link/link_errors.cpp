/*
 * Builds the message for a link error code, adding a suffix from a table indexed by distance from
 * the first own code: 20003 takes entry 3.
 */
#include "link/link_errors.h"

#include <array>

namespace tickwell {

std::string FormatLinkError(int code) {
  static constexpr std::array<const char*, 8> kSuffixes = {
      "",          "(多重接続)",      "(接続済)",       "(タイムアウト)",
      "(NO DATA)", "(COMMAND ERROR)", "(BUFFER ERROR)", "",
  };
  std::string text = "通信エラー : " + std::to_string(code);
  if (code >= kLinkAborted && code <= kLinkReserved) {
    text += kSuffixes[code - kLinkAborted];
  }
  return text;
}

}  // namespace tickwell
