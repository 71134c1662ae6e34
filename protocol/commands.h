#pragma once

#include <string>

// The command texts a node understands, without the end byte.
namespace tickwell::command {

std::string AskModel();                                        // "MD", answered by "md"
std::string AskRunning();                                      // "OJ", answered by "oj"
std::string AskEnableBits();                                   // "OH", answered by "oh"
std::string AskTimes(int channel);                             // "OI", answered by "oi"
std::string SetEnableBits(int mask);                           // "OC": bit i enables channel i
std::string SetTimes(int channel, int on_time, int off_time);  // "OT"
std::string SetRunning(bool start);                            // "OL"

}  // namespace tickwell::command
