#pragma once

#include <string>

namespace tickwell {

// What the operator is told when the link to the gateway is lost: that it is, and why, the
// cause's text with its number and beside it the system's words for it:
// "ゲートウェイとの接続が切れました。\n通信エラー : 104 (Connection reset by peer)".
std::string LinkLossText(int cause);

}  // namespace tickwell
