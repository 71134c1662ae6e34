#pragma once

#include <string>
#include <string_view>

#include "link/awaited_reply.h"

// The command texts a node understands, without the end byte.
namespace tickwell::command {

std::string AskModel();                                        // "MD", answered by "md"
std::string AskRunning();                                      // "OJ", answered by "oj"
std::string AskEnableBits();                                   // "OH", answered by "oh"
std::string AskTimes(int channel);                             // "OI", answered by "oi"
std::string SetEnableBits(int mask);                           // "OC", answered by "oc"
std::string SetTimes(int channel, int on_time, int off_time);  // "OT", answered by "ot"
std::string SetRunning(bool start);                            // "OL", answered by "ol"

// What answers command: its letters in lower case, and for "OI" and "OT" its channel.
AwaitedReply ReplyAwaited(std::string_view command);

}  // namespace tickwell::command
