#include "cli/frame_trace.h"

#include <cstdio>

namespace tickwell::cli {

std::string FrameText(std::string_view frame) {
  std::string text;
  std::string hex;
  char byte_text[8];
  for (const char c : frame) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text.push_back(c);
    } else {
      std::snprintf(byte_text, sizeof byte_text, "\\x%02X", byte);
      text += byte_text;
    }
    std::snprintf(byte_text, sizeof byte_text, "%s%02X", hex.empty() ? "" : " ", byte);
    hex += byte_text;
  }
  return text + "  [" + hex + "]";
}

namespace {

std::string Milliseconds(std::chrono::steady_clock::duration took) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms",
                std::chrono::duration<double, std::milli>(took).count());
  return text;
}

}  // namespace

void FrameTrace::NodeDone(int node, std::chrono::steady_clock::duration took) {
  console_.Err(gateway_ + " node " + std::to_string(node) + " done in " + Milliseconds(took));
}

void FrameTrace::Note(std::string_view what) {
  console_.Err(gateway_ + " " + std::string(what));
}

void FrameTrace::Frame(FrameDirection direction, std::string_view frame) {
  std::string line = gateway_;
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    switch (direction) {
      case FrameDirection::kSent:
        sent_at_ = now;
        line += " tx " + FrameText(frame);
        break;
      case FrameDirection::kReceived:
        line += " rx " + FrameText(frame) + "  " + Milliseconds(now - sent_at_);
        break;
      case FrameDirection::kStale:
        line += " rx " + FrameText(frame) + "  stale: answers nothing";
        break;
    }
  }
  console_.Err(line);
}

}  // namespace tickwell::cli
