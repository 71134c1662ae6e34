#pragma once

#include <array>
#include <cstdint>

#include "link/frame.h"

namespace tickwell {

// Collects received bytes into frames that end with the end byte.
class FrameAssembler {
 public:
  static constexpr int kCapacity = 128;

  enum class Result {
    kStored,    // byte kept, frame not complete yet
    kComplete,  // byte was the end byte: frame() holds a whole frame
    kOverflow,  // the 128th byte without an end byte: the frame is dropped
    kSkipped,   // byte belongs to a dropped frame
  };

  Result Push(uint8_t byte);
  void Clear() {
    count_ = 0;
    skipping_ = false;
  }

  uint8_t* frame() { return buffer_.data(); }
  int count() const { return count_; }

 private:
  std::array<uint8_t, kCapacity> buffer_{};
  int count_ = 0;
  bool skipping_ = false;  // until the end byte that closes a dropped frame
};

}  // namespace tickwell
