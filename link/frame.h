#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How an outgoing frame is put together: the node address, the command text, the end byte.
// SendFrame cuts and limits the text between the two steps.
namespace tickwell {

// The last byte of every frame, in both directions.
inline constexpr uint8_t kFrameEnd = 0xC8;

// Two upper-case hexadecimal digits, zero-padded: the first two of "%02X", as the node address
// and the ON and OFF times are written.
std::string EncodeHexPair(int value);

// A command as SendFrame takes it: its text, then the end byte.
std::string WithFrameEnd(std::string_view command);

// The frame that goes to node: its address, then command_text, which ends with the end byte.
std::string AddressedFrame(int node, std::string_view command_text);

}  // namespace tickwell
