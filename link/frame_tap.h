#pragma once

#include <functional>
#include <string_view>

namespace tickwell {

// kStale: received, and answered nothing (another node's, another command's, or awaited by none).
enum class FrameDirection { kSent, kReceived, kStale };

// Sees every frame the link is about to write and every frame it assembles, gateway status frames
// too, address and end byte included. Sent frames come on the sender's thread, before they are
// written; received ones on the receive thread, once it is known whether they answered.
using FrameTap = std::function<void(FrameDirection direction, std::string_view frame)>;

}  // namespace tickwell
