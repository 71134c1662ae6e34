// HandleResponse on every length from -1 to 125 of the input's frame bytes, each time in a buffer
// of exactly that many bytes, so that a read past the length is caught. The first input byte is
// the output count of the mirror (as a signed byte, so also counts no node has).
//
// Only a reply with a known code and three bytes or more is recognised; only one with the
// length of its code's table row changes anything, and only the fields that the row names.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "protocol/response_handler.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

constexpr int kLongestLength = 125;
// The wire's values, written out again so that the check shares none of the decoder's.
constexpr int kSmallNumberBase = 0x20;
constexpr int kNodeIdBase = 0x2F;
constexpr int kModelWithExtendedCode = 15;

// Every field the handler may write, in one row, so that changes can be compared.
enum Field {
  kNodeId,
  kModel,
  kExtended,
  kOutputCount,
  kActive,
  kEnabled0,
  kOn0 = kEnabled0 + kMaxOutputs,
  kOff0 = kOn0 + kMaxOutputs,
  kFieldCount = kOff0 + kMaxOutputs
};
using Fields = std::array<int, kFieldCount>;

struct Node {
  NodeIdentity identity;
  NodeMirror mirror;

  // Values that no reply decodes to, so that any write shows.
  explicit Node(int output_count) {
    identity.node_id = 1000;
    identity.model_code = 1001;
    identity.extended_model_code = 1002;
    mirror.output_count = output_count;
    mirror.active = 1003;
    for (int i = 0; i < kMaxOutputs; ++i) {
      mirror.channels[i].enabled = 1010 + i;
      mirror.channels[i].on_time = 1020 + i;
      mirror.channels[i].off_time = 1030 + i;
    }
  }

  Fields Read() const {
    Fields fields{identity.node_id, identity.model_code, identity.extended_model_code,
                  mirror.output_count, mirror.active};
    for (int i = 0; i < kMaxOutputs; ++i) {
      fields[kEnabled0 + i] = mirror.channels[i].enabled;
      fields[kOn0 + i] = mirror.channels[i].on_time;
      fields[kOff0 + i] = mirror.channels[i].off_time;
    }
    return fields;
  }
};

// The two characters as a number, read the way the C library reads a hexadecimal number.
int HexPair(const uint8_t* digits) {
  const char text[] = {static_cast<char>(digits[0]), static_cast<char>(digits[1]), '\0'};
  return static_cast<int>(std::strtol(text, nullptr, 16));
}

// The fields a reply must leave as they are, with the values it must write into the others.
Fields Expected(const Fields& before, const uint8_t* frame, int length) {
  Fields after = before;
  const std::string_view code(reinterpret_cast<const char*>(frame), 2);
  if (code == "md" && (length == 5 || length == 6)) {
    after[kNodeId] = kNodeIdBase - frame[2];
    after[kModel] = frame[3] - kSmallNumberBase;
    after[kExtended] =
        after[kModel] == kModelWithExtendedCode && length == 6 ? frame[4] - kSmallNumberBase : 0;
  } else if (code == "oh" && length == 5) {
    for (int i = 0; i < std::clamp(before[kOutputCount], 0, kMaxOutputs); ++i) {
      after[kEnabled0 + i] = (frame[2 + i / 4] >> (i % 4)) & 1;
    }
  } else if (code == "oi" && length == 8) {
    const int channel = frame[2] - kSmallNumberBase;
    if (channel >= 0 && channel < kMaxOutputs) {
      after[kOn0 + channel] = HexPair(frame + 3);
      after[kOff0 + channel] = HexPair(frame + 5);
    }
  } else if (code == "oj" && length == 4) {
    after[kActive] = frame[2] - kSmallNumberBase;
  }
  return after;
}

bool KnownCode(const uint8_t* frame) {
  const std::string_view code(reinterpret_cast<const char*>(frame), 2);
  for (const std::string_view known : {"md", "oc", "oh", "oi", "oj", "ol", "ot"}) {
    if (code == known) {
      return true;
    }
  }
  return false;
}

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  if (size == 0) {
    return 0;
  }
  const int output_count = static_cast<int8_t>(data[0]);
  const uint8_t* frame = data + 1;
  const int available = static_cast<int>(std::min<size_t>(size - 1, kLongestLength));
  for (int length = -1; length <= available; ++length) {
    const size_t bytes = static_cast<size_t>(std::max(length, 0));
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes]);
    std::memcpy(exact.get(), frame, bytes);
    Node node(output_count);
    const ResponseTarget target{node.identity, node.mirror};
    const Fields before = node.Read();

    const int recognised = HandleResponse(target, exact.get(), length);
    Check(recognised == (length >= 3 && KnownCode(frame) ? 1 : 0),
          "known codes of three bytes or more are recognised, nothing else");
    Check(node.Read() == (recognised != 0 ? Expected(before, frame, length) : before),
          "a reply writes only the fields of its table row, and only at its length");
  }
  return 0;
}
