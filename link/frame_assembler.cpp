#include "link/frame_assembler.h"

namespace tickwell {

FrameAssembler::Result FrameAssembler::Push(uint8_t byte) {
  if (skipping_) {
    skipping_ = byte != kFrameEnd;
    return Result::kSkipped;
  }
  buffer_[count_++] = byte;
  if (count_ == kCapacity) {
    // The longest frame that is delivered is 127 bytes; the rest of this one is skipped.
    count_ = 0;
    skipping_ = byte != kFrameEnd;
    return Result::kOverflow;
  }
  return byte == kFrameEnd ? Result::kComplete : Result::kStored;
}

}  // namespace tickwell
