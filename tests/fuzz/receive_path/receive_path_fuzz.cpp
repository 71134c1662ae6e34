// The receive path fed an arbitrary stream in arbitrary chunks, with the handler registered or
// cleared between chunks (the chunk flag toggles it; registering it awaits the reply again). The
// first input bytes are the pending counter at the start, then the awaited reply: its node, its
// two code letters, whether it has a channel and that channel.
//
// Whatever arrives: the bytes up to each end byte form a frame, complete exactly when it holds at
// most 127 bytes; a "00gq" frame sets the gateway status and reaches no handler; a frame that
// answers the awaited reply (node, code, channel where it carries data) reaches the handler,
// when one is registered, with its length less the two address characters; a recognised one
// ends the await, lowers the counter, but not below 0, and raises the wake-up; every other
// frame reaches nobody.
#include <atomic>
#include <span>
#include <string>
#include <vector>

#include "link/link_errors.h"
#include "link/receive_path.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

constexpr size_t kLongestFrame = 127;  // end byte included
constexpr size_t kAddressBytes = 2;
constexpr size_t kRunUnit = 8;  // runs of up to 504 bytes: past the buffer, but not far
constexpr size_t kStreamLimit = 16 * FrameAssembler::kCapacity;
constexpr size_t kSetupBytes = 6;

struct Delivery {
  int length;
  std::string bytes;  // from the response code on

  bool operator==(const Delivery&) const = default;
};

// The test's own rule, so that both recognised and unrecognised frames come along.
bool Recognises(const std::string& bytes) {
  return !bytes.empty() && (bytes[0] & 1) != 0;
}

int Record(std::vector<Delivery>& deliveries, const uint8_t* data, int length) {
  Check(length >= 3 && length <= static_cast<int>(kLongestFrame - kAddressBytes),
        "the handler sees a code and the end byte at least, and 125 bytes at most");
  Delivery delivery{length,
                    std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length))};
  const bool recognised = Recognises(delivery.bytes);
  deliveries.push_back(std::move(delivery));
  return recognised ? 1 : 0;
}

int HexValue(char c) {
  const std::string digits = "0123456789abcdef";
  const size_t found = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

// The test's own reading of whether a whole frame answers the awaited reply from node.
bool Answers(const std::string& frame, int node, const AwaitedReply& awaited) {
  if (frame.size() < 5 || HexValue(frame[0]) < 0 || HexValue(frame[1]) < 0 ||
      HexValue(frame[0]) * 16 + HexValue(frame[1]) != node || frame[2] != awaited.code[0] ||
      frame[3] != awaited.code[1]) {
    return false;
  }
  return !awaited.channel || frame.size() == 5 ||
         static_cast<uint8_t>(frame[4]) == *awaited.channel;
}

// The same stream worked out frame by frame, without a buffer limit to keep.
class Expectation {
 public:
  Expectation(int pending, int node, AwaitedReply awaited)
      : pending_(pending), node_(node), awaited_(awaited) {}

  void Await() { awaiting_ = true; }

  // Returns whether a frame reached 128 bytes without its end byte.
  bool Feed(const std::string& chunk, bool handler_set) {
    bool overflowed = false;
    for (const char c : chunk) {
      ++frame_size_;
      if (frame_size_ <= kLongestFrame) {
        frame_ += c;
      }
      overflowed = overflowed || frame_size_ == kLongestFrame + 1;
      if (static_cast<uint8_t>(c) == kFrameEnd) {
        Complete(handler_set);
        frame_.clear();
        frame_size_ = 0;
      }
    }
    return overflowed;
  }

  // What the path may hold of a frame not yet complete.
  int buffered() const { return frame_size_ <= kLongestFrame ? static_cast<int>(frame_size_) : 0; }
  int pending() const { return pending_; }
  uint64_t recognised() const { return recognised_; }
  int gateway_status() const { return gateway_status_; }
  const std::vector<Delivery>& deliveries() const { return deliveries_; }

 private:
  void Complete(bool handler_set) {
    if (frame_size_ > kLongestFrame) {
      return;
    }
    if (frame_.starts_with("00gq")) {
      // Without a status byte the status is read from the end byte, cleared to 0.
      gateway_status_ = (frame_.size() > 5 ? static_cast<uint8_t>(frame_[4]) : 0) - 0x20;
      return;
    }
    if (!handler_set || !awaiting_ || !Answers(frame_, node_, awaited_)) {
      return;
    }
    const int length = static_cast<int>(frame_.size() - kAddressBytes);
    deliveries_.push_back({length, frame_.substr(kAddressBytes)});
    if (!Recognises(deliveries_.back().bytes)) {
      return;
    }
    awaiting_ = false;
    ++recognised_;
    pending_ = pending_ > 0 ? pending_ - 1 : 0;
  }

  std::string frame_;
  size_t frame_size_ = 0;
  int pending_;
  const int node_;
  const AwaitedReply awaited_;
  bool awaiting_ = true;
  uint64_t recognised_ = 0;
  int gateway_status_ = -1;
  std::vector<Delivery> deliveries_;
};

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  if (size < kSetupBytes) {
    return 0;
  }
  std::atomic<int> pending{data[0]};
  const int node = data[1] % 4;  // small, so that the addresses of random frames match often
  AwaitedReply awaited{.code = {static_cast<char>(data[2]), static_cast<char>(data[3])},
                       .channel = std::nullopt};
  if ((data[4] & 1) != 0) {
    awaited.channel = data[5];
  }
  EventCount wakeups;
  ReceivePath path(pending, wakeups);
  std::vector<Delivery> deliveries;
  const auto record = [&deliveries](const uint8_t* bytes, int length) {
    return Record(deliveries, bytes, length);
  };
  bool handler_set = true;
  path.SetHandler(record);
  path.Await(node, awaited);
  Expectation expected(data[0], node, awaited);

  ChunkedInput input(data + kSetupBytes, size - kSetupBytes, kRunUnit, kStreamLimit);
  std::string chunk;
  bool toggle = false;
  while (input.Next(chunk, toggle)) {
    if (toggle) {
      handler_set = !handler_set;
      if (handler_set) {
        path.SetHandler(record);
        path.Await(node, awaited);
        expected.Await();
      } else {
        path.ClearHandler();
      }
    }
    const int cause =
        path.Feed(std::span(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
    const bool overflowed = expected.Feed(chunk, handler_set);
    Check(cause == (overflowed ? kLinkBufferError : 0), "an overlong frame reports 20006");
    Check(path.buffered() >= 0 && path.buffered() < FrameAssembler::kCapacity,
          "the receive count stays below 128 between bytes");
    Check(path.buffered() == expected.buffered(), "the partial frame is held or dropped whole");
    Check(path.gateway_status() == expected.gateway_status(), "status frames set the status");
  }
  Check(deliveries == expected.deliveries(), "exactly the answering frames of 127 bytes arrive");
  Check(pending.load() == expected.pending(), "recognised answers lower the counter down to 0");
  Check(wakeups.count() == expected.recognised(), "every recognised answer raises the wake-up");
  return 0;
}
