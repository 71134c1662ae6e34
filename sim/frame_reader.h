// Cuts a byte stream into frames at the end byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tickwell::sim {

// Longer frames are dropped whole, up to and including their end byte, so that a peer sending
// endless bytes cannot grow the buffer.
inline constexpr size_t kMaxFrameBytes = 4096;

class FrameReader {
 public:
  // Returns the frames completed by bytes, without their end byte.
  std::vector<std::string> Feed(std::string_view bytes);

 private:
  std::string partial_;
  bool dropping_ = false;
};

}  // namespace tickwell::sim
