#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "protocol/session.h"

namespace tickwell::cli {

// The dialog's text for a cause, and beside it, for a cause of the system, the system's own
// words, after where it arose when where is given:
// "通信エラー : 2 (/dev/ttyNOPE: No such file or directory)".
std::string CauseText(int cause, std::string_view where = {});

// CauseText of an exchange that failed, a time-out with the budget that ran out: "通信エラー :
// 20003(タイムアウト) (no answer within 500 ms)".
std::string ExchangeCauseText(int cause, std::chrono::milliseconds budget);

// The link lost with cause (its LossCause): that it was, then the cause's text, the end of the
// stream (kLinkAborted) with words of its own: "the link was lost: 通信エラー : 20000 (the
// gateway closed the connection)".
std::string LossText(int cause);

// An open of the link to gateway that failed with cause: CauseText at the device or host, with a
// hint where the cause has one, and for a connect attempt that failed, what the system said of
// it beside the link's cause.
std::string OpenFailureText(int cause, const Endpoint& gateway, const ConnectAttempt& attempt);

}  // namespace tickwell::cli
