/*
 * Turns the events of one gateway's link into console lines, each starting with the gateway's name
 * so that gateways worked on at the same time can be told apart. A sent frame leaves its time in
 * sent_at_, and a received one prints how long after that it came.
 */
#include "cli/frame_trace.h"

#include <cstdio>

#include "link/frame_text.h"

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
  console_.Err(gateway_ + " node " + std::to_string(node) + " done in " + Milliseconds(took));
}

void FrameTrace::Open(std::string_view address, std::chrono::steady_clock::duration took,
                      std::string_view failure) {
  // An open that fails can still have resolved its address, so this line may come before a failure
  // line.
  if (!address.empty()) {
    console_.Err(gateway_ + " open: resolved to " + std::string(address));
  }
  std::string line = gateway_ + " open: ";
  if (failure.empty()) {
    line.append("done in ").append(Milliseconds(took));
  } else {
    line.append("failed after ").append(Milliseconds(took)).append(": ").append(failure);
  }
  console_.Err(line);
}

void FrameTrace::Note(std::string_view what) {
  console_.Err(gateway_ + " " + std::string(what));
}

void FrameTrace::Frame(FrameDirection direction, std::string_view frame) {
  // Every byte in hex too: a trace is read for what went over the wire.
  std::string line = gateway_ + (direction == FrameDirection::kSent ? " tx " : " rx ") +
                     FrameText(frame, {.with_hex = true});
  {
    // Held for the time stamp only; the console is written after its release, so slow output keeps
    // no other thread waiting on this lock.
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
        // sent_at_ stays as it is, so a later answer is still timed from the last frame sent.
        line += "  stale: answers nothing";
        break;
    }
  }
  console_.Err(line);
}

}  // namespace tickwell::cli
