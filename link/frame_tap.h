#pragma once

#include <functional>
#include <string_view>

namespace tickwell {

enum class FrameDirection { kSent, kReceived };

// Sees every frame the link is about to write and every frame it assembles, gateway status frames
// too, address and end byte included. Sent frames come on the sender's thread, received ones on the
// receive thread.
using FrameTap = std::function<void(FrameDirection direction, std::string_view frame)>;

}  // namespace tickwell
