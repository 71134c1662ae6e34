#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "link/awaited_reply.h"
#include "link/event_count.h"
#include "link/frame_assembler.h"
#include "link/frame_tap.h"

namespace tickwell {

// Called for every frame but gateway status frames. data points at the response code; length
// counts from there up to and including the end byte (-1 to 125). Returns 1 when the reply was
// recognised, 0 otherwise.
using ResponseHandler = std::function<int(const uint8_t* data, int length)>;

// The receiving half of the link, without the transport: assembles received bytes into frames,
// consumes gateway status frames, and hands the one frame that answers the awaited reply to the
// registered handler; when the handler recognises it, the reply is no longer awaited, the
// pending counter falls and the wake-up is raised. Every other frame is stale: another node's,
// another code or channel, or one that comes when nothing is awaited. It reaches no handler and
// counts for nothing. Feed runs on one thread at a time; the rest may be called from any.
class ReceivePath {
 public:
  ReceivePath(std::atomic<int>& pending, EventCount& wakeups)
      : pending_(pending), wakeups_(wakeups) {}

  // Once ClearHandler has returned, the handler is not running and will not be called.
  void SetHandler(ResponseHandler handler);
  void ClearHandler();
  // Once it has returned, the previous tap is not running and will not be called.
  void SetFrameTap(FrameTap tap);
  // From now on, the reply from node that answers awaited; it replaces any awaited before.
  void Await(int node, const AwaitedReply& awaited);
  // Once it has returned, no frame answers anything until the next Await.
  void StopAwaiting();

  // Returns 0, or kLinkBufferError when a frame reached the buffer's size without its end byte.
  int Feed(std::span<const uint8_t> bytes);
  // Forgets a partial frame.
  void Reset() { assembler_.Clear(); }

  int gateway_status() const { return gateway_status_.load(); }
  // Bytes of the frame being received.
  int buffered() const { return assembler_.count(); }

 private:
  void Dispatch();

  struct Awaiting {
    int node;
    AwaitedReply reply;
  };

  std::atomic<int>& pending_;
  EventCount& wakeups_;
  std::atomic<int> gateway_status_{-1};
  FrameAssembler assembler_;

  std::mutex handler_mutex_;
  ResponseHandler handler_;
  FrameTap tap_;
  std::optional<Awaiting> awaiting_;
};

}  // namespace tickwell
