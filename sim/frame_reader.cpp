/*
 * Collects bytes until the end byte completes a frame. A frame may span several calls, because the
 * unfinished part and the dropping state stay in the reader between them.
 */
#include "sim/frame_reader.h"

#include "sim/wire.h"

namespace tickwell::sim {

std::vector<std::string> FrameReader::Feed(std::string_view bytes) {
  std::vector<std::string> frames;
  for (const char byte : bytes) {
    if (byte == kEndByte) {
      if (!dropping_) {
        frames.push_back(std::move(partial_));
      }
      // A moved-from string has no specified content, so it is cleared before the next frame.
      partial_.clear();
      dropping_ = false;
    } else if (!dropping_) {
      partial_ += byte;
      if (partial_.size() > kMaxFrameBytes) {
        partial_.clear();
        dropping_ = true;
      }
    }
  }
  return frames;
}

}  // namespace tickwell::sim
