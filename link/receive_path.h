#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

#include "link/frame_assembler.h"

namespace tickwell {

// Called for every frame but gateway status frames. data points at the response code; length
// counts from there up to and including the end byte (-1 to 125). Returns 1 when the reply was
// recognised, 0 otherwise.
using ResponseHandler = int (*)(void* context, const uint8_t* data, int length);

// The receiving half of the link, without the channel: assembles received bytes into frames,
// consumes gateway status frames, hands every other frame to the registered handler and lowers
// the pending counter for each recognised one. Feed runs on one thread at a time; the handler may
// be set and cleared from any.
class ReceivePath {
 public:
  explicit ReceivePath(std::atomic<int>& pending) : pending_(pending) {}

  // Once ClearHandlerContext has returned, the handler is not running and will not be called.
  void SetHandler(void* context, ResponseHandler handler);
  void ClearHandlerContext();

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
  std::atomic<int> gateway_status_{-1};
  FrameAssembler assembler_;

  std::mutex handler_mutex_;
  void* handler_context_ = nullptr;
  ResponseHandler handler_ = nullptr;
};

}  // namespace tickwell
