#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "link/frame_tap.h"

namespace tickwell::cli {

// The --verbose trace of one gateway's link: each open, each frame, and with each received one the
// time since the last frame was sent, or, for a stale one, that it answered nothing.
class FrameTrace {
 public:
  FrameTrace(Console& console, std::string gateway)
      : console_(console), gateway_(std::move(gateway)) {}

  // The link's tap; sent frames on the sender's thread, received ones on the receive thread.
  void Frame(FrameDirection direction, std::string_view frame);
  // A node's whole work, timed-out exchanges included.
  void NodeDone(int node, std::chrono::steady_clock::duration took);
  // An open of the link: the address it resolved to (empty for a serial device or when it did
  // not resolve), how long it took and, when it failed, the text of its cause.
  void Open(std::string_view address, std::chrono::steady_clock::duration took,
            std::string_view failure);
  // What the link does of its own accord.
  void Note(std::string_view what);

 private:
  using Clock = std::chrono::steady_clock;

  Console& console_;
  const std::string gateway_;
  std::mutex mutex_;
  Clock::time_point sent_at_;  // under mutex_
};

}  // namespace tickwell::cli
