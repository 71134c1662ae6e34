// The simulator's frame reader fed an arbitrary stream in arbitrary chunks. Whatever arrives,
// the bytes before each end byte form a frame, delivered in order exactly when it holds at most
// 4096 bytes; one reader fed the stream at once delivers the same frames.
#include <string>
#include <vector>

#include "sim/frame_reader.h"
#include "sim/wire.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

constexpr size_t kRunUnit = 128;  // runs of up to 8064 bytes: past the longest frame
constexpr size_t kStreamLimit = 4 * sim::kMaxFrameBytes;

std::vector<std::string> ExpectedFrames(const std::string& stream) {
  std::vector<std::string> frames;
  size_t start = 0;
  for (size_t end = stream.find(sim::kEndByte); end != std::string::npos;
       end = stream.find(sim::kEndByte, start)) {
    if (end - start <= sim::kMaxFrameBytes) {
      frames.push_back(stream.substr(start, end - start));
    }
    start = end + 1;
  }
  return frames;
}

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  sim::FrameReader chunked;
  std::vector<std::string> frames;
  std::string stream;
  ChunkedInput input(data, size, kRunUnit, kStreamLimit);
  std::string chunk;
  bool unused_flag = false;
  while (input.Next(chunk, unused_flag)) {
    for (std::string& frame : chunked.Feed(chunk)) {
      frames.push_back(std::move(frame));
    }
    stream += chunk;
  }
  const std::vector<std::string> expected = ExpectedFrames(stream);
  Check(frames == expected, "exactly the frames of 4096 bytes or less arrive, in order");
  sim::FrameReader whole;
  Check(whole.Feed(stream) == expected, "chunks make no difference");
  return 0;
}
