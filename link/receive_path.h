#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

#include "link/event_count.h"
#include "link/frame_assembler.h"
#include "link/frame_tap.h"

namespace tickwell {

// Called for every frame but gateway status frames. data points at the response code; length
// counts from there up to and including the end byte (-1 to 125). Returns 1 when the reply was
// recognised, 0 otherwise.
using ResponseHandler = std::function<int(const uint8_t* data, int length)>;

// The receiving half of the link, without the transport: assembles received bytes into frames,
// consumes gateway status frames, hands every other frame to the registered handler, and for
// each recognised one lowers the pending counter and raises the replies event. Feed runs on one
// thread at a time; the handler may be set and cleared from any.
class ReceivePath {
 public:
  ReceivePath(std::atomic<int>& pending, EventCount& replies)
      : pending_(pending), replies_(replies) {}

  // Once ClearHandler has returned, the handler is not running and will not be called.
  void SetHandler(ResponseHandler handler);
  void ClearHandler();
  // Once it has returned, the previous tap is not running and will not be called.
  void SetFrameTap(FrameTap tap);

  // Returns 0, or kLinkBufferError when a frame reached the buffer's size without its end byte.
  int Feed(std::span<const uint8_t> bytes);
  // Forgets a partial frame.
  void Reset() { assembler_.Clear(); }

  int gateway_status() const { return gateway_status_.load(); }
  // Bytes of the frame being received.
  int buffered() const { return assembler_.count(); }

 private:
  void Dispatch();

  std::atomic<int>& pending_;
  EventCount& replies_;
  std::atomic<int> gateway_status_{-1};
  FrameAssembler assembler_;

  std::mutex handler_mutex_;
  ResponseHandler handler_;
  FrameTap tap_;
};

}  // namespace tickwell
