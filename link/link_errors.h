#pragma once

#include <string>

namespace tickwell {

// The link's own codes; every other non-zero code is a system, socket or resolver code.
inline constexpr int kLinkAborted = 20000;     // also: connect wait without the socket, peer closed
inline constexpr int kLinkNotRunning = 20001;  // a frame sent while the link is not Running
inline constexpr int kLinkAlreadyOpen = 20002;   // OpenLink on a link that is not Closed
inline constexpr int kLinkTimeout = 20003;       // connect, open or exchange took too long
inline constexpr int kLinkNoData = 20004;        // no received byte waiting
inline constexpr int kLinkCommandError = 20005;  // a command text too long to frame
inline constexpr int kLinkBufferError = 20006;   // 128 bytes without an end byte
inline constexpr int kLinkReserved = 20007;

// "通信エラー : <code>" with the suffix of the link's own codes.
std::string FormatLinkError(int code);

}  // namespace tickwell
