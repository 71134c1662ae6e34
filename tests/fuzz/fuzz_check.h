// What the fuzz targets share: how a broken property ends the run, and how an input becomes
// chunks of bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tickwell::fuzz {

// A broken property aborts, which libFuzzer and the corpus replay both report as a failure.
inline void Check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}

// The input's parts between zero bytes, as the arguments of a command line: an empty input is
// none, and each zero byte ends one.
inline std::vector<std::string> ZeroSeparated(std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) {
    return parts;
  }
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Reads an input as chunks, each a control byte and its bytes. The low six bits of the control
// byte count the bytes; with bit 6 set, the one byte that follows stands for run_unit times that
// count of itself, so that long frames stay short inputs. Bit 7 is the target's own flag. Chunks
// past stream_limit bytes are not read: a few frames past the longest show all there is to see,
// and more would only slow each run down.
class ChunkedInput {
 public:
  ChunkedInput(const uint8_t* data, size_t size, size_t run_unit, size_t stream_limit)
      : at_(data), end_(data + size), run_unit_(run_unit), left_(stream_limit) {}

  // False once the input or the stream limit is used up.
  bool Next(std::string& bytes, bool& flag) {
    if (at_ == end_ || left_ == 0) {
      return false;
    }
    const uint8_t control = *at_++;
    flag = (control & 0x80) != 0;
    const size_t count = control & 0x3F;
    if ((control & 0x40) != 0) {
      bytes.assign(count * run_unit_, at_ == end_ ? '\0' : static_cast<char>(*at_++));
    } else {
      const size_t taken = std::min<size_t>(count, static_cast<size_t>(end_ - at_));
      bytes.assign(reinterpret_cast<const char*>(at_), taken);
      at_ += taken;
    }
    left_ -= std::min(left_, bytes.size());
    return true;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  size_t run_unit_;
  size_t left_;
};

}  // namespace tickwell::fuzz
