/*
 * Turns received bytes into frames and decides what becomes of each one. Feed pushes bytes into
 * the assembler and hands every complete frame to Dispatch, which stores a gateway status, passes
 * an awaited reply to the handler, or reports the frame to the tap as stale. One mutex covers the
 * handler, the tap and the awaited reply, and it is held while the callbacks run. A callback must
 * therefore not call the setters, Await or StopAwaiting, or it would lock the same mutex twice.
 */
#include "link/receive_path.h"

#include <cstring>

#include "link/link_errors.h"

namespace tickwell {
namespace {

constexpr char kGatewayStatusPrefix[] = "00gq";
constexpr int kGatewayStatusBase = 0x20;

}  // namespace

void ReceivePath::SetHandler(ResponseHandler handler) {
  std::lock_guard lock(handler_mutex_);
  handler_ = std::move(handler);
}

void ReceivePath::ClearHandler() {
  std::lock_guard lock(handler_mutex_);
  handler_ = nullptr;
}

void ReceivePath::SetFrameTap(FrameTap tap) {
  std::lock_guard lock(handler_mutex_);
  tap_ = std::move(tap);
}

void ReceivePath::Await(int node, const AwaitedReply& awaited) {
  std::lock_guard lock(handler_mutex_);
  awaiting_ = Awaiting{node, awaited};
}

void ReceivePath::StopAwaiting() {
  std::lock_guard lock(handler_mutex_);
  awaiting_.reset();
}

int ReceivePath::Feed(std::span<const uint8_t> bytes) {
  int cause = 0;
  for (const uint8_t byte : bytes) {
    switch (assembler_.Push(byte)) {
      case FrameAssembler::Result::kComplete:
        Dispatch();
        break;
      case FrameAssembler::Result::kOverflow:
        // The remaining bytes are still fed, and a later complete frame does not erase this cause.
        cause = kLinkBufferError;
        break;
      case FrameAssembler::Result::kStored:
      case FrameAssembler::Result::kSkipped:
        break;
    }
  }
  return cause;
}

void ReceivePath::Dispatch() {
  uint8_t* frame = assembler_.frame();
  const int count = assembler_.count();
  const auto text = [&] {
    return std::string_view(reinterpret_cast<const char*>(frame), static_cast<size_t>(count));
  };
  std::lock_guard lock(handler_mutex_);
  if (count >= 4 && std::memcmp(frame, kGatewayStatusPrefix, 4) == 0) {
    if (tap_) {
      tap_(FrameDirection::kReceived, text());
    }
    // A status frame without a status byte reads its own end byte, cleared to 0 first.
    frame[count - 1] = 0;
    // A status byte of 0x23 is stored as 3; a missing one, read as 0, gives -32.
    gateway_status_.store(static_cast<int>(frame[4]) - kGatewayStatusBase);
    assembler_.Clear();
    return;
  }
  // Decided under the lock that StopAwaiting takes, so that a reply is counted for the exchange
  // that awaits it or for nobody.
  const bool answers = awaiting_ && handler_ &&
                       Answers(awaiting_->reply, awaiting_->node,
                               std::span<const uint8_t>(frame, static_cast<size_t>(count))) &&
                       handler_(frame + 2, count - 2) != 0;
  if (tap_) {
    tap_(answers ? FrameDirection::kReceived : FrameDirection::kStale, text());
  }
  if (answers) {
    awaiting_.reset();
    // A failed exchange reloads pending, so the loop retries with the current value and never
    // takes the counter below zero.
    int pending = pending_.load();
    while (pending > 0 && !pending_.compare_exchange_weak(pending, pending - 1)) {
    }
    // Raised after the counter has fallen, so that a woken thread finds the new count.
    wakeups_.Raise();
  }
  assembler_.Clear();
}

}  // namespace tickwell
