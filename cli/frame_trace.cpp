#include "cli/frame_trace.h"

#include <cstdio>

#include "link/frame_text.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

std::string Milliseconds(std::chrono::steady_clock::duration took) {
  // A duration of 1500 microseconds becomes "1.500 ms".
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms",
                std::chrono::duration<double, std::milli>(took).count());
  return text;
}

}  // namespace

void FrameTrace::NodeDone(int node, std::chrono::steady_clock::duration took) {
  console_.Err(
      Filled(Tr("%1 node %2 done in %3"), {gateway_, std::to_string(node), Milliseconds(took)}));
}

void FrameTrace::Open(std::string_view address, std::chrono::steady_clock::duration took,
                      std::string_view failure) {
  if (!address.empty()) {
    console_.Err(Filled(Tr("%1 open: resolved to %2"), {gateway_, address}));
  }
  console_.Err(failure.empty() ? Filled(Tr("%1 open: done in %2"), {gateway_, Milliseconds(took)})
                               : Filled(Tr("%1 open: failed after %2: %3"),
                                        {gateway_, Milliseconds(took), failure}));
}

void FrameTrace::Note(std::string_view what) {
  console_.Err(gateway_ + " " + std::string(what));
}

void FrameTrace::Frame(FrameDirection direction, std::string_view frame) {
  // Every byte in hex too: a trace is read for what went over the wire.
  std::string line = gateway_ + (direction == FrameDirection::kSent ? " tx " : " rx ") +
                     FrameText(frame, {.with_hex = true});
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    switch (direction) {
      case FrameDirection::kSent:
        sent_at_ = now;
        break;
      case FrameDirection::kReceived:
        line += "  " + Milliseconds(now - sent_at_);
        break;
      case FrameDirection::kStale:
        line += "  " + Tr("stale: answers nothing");
        break;
    }
  }
  console_.Err(line);
}

}  // namespace tickwell::cli
