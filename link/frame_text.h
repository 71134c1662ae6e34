#pragma once

#include <string>
#include <string_view>

// How frames are shown to people, in the simulator's log, tickwell-cli's trace and the soak's
// report: one rule, so that a frame reads the same wherever it is seen.
namespace tickwell {

struct FrameTextOptions {
  // For a log whose every line is a frame.
  bool final_end_byte_left_out = false;
  // Followed by every byte in hex, "  [30 35 4D 44 C8]".
  bool with_hex = false;
};

// Visible ASCII as it is; blank, backslash and every other byte as \xNN, so that each byte can be
// read back from the text.
std::string FrameText(std::string_view frame, FrameTextOptions options = {});

}  // namespace tickwell
