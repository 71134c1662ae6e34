/*
 * Decodes the node's replies into the shared identity and mirror. HandleResponse picks a decoder
 * by the two-letter code, and each decoder checks the exact length, end byte included, before it
 * stores anything. A known code counts as recognised even when its length is wrong and nothing is
 * stored; replies to the set commands are recognised without decoding.
 */
#include "protocol/response_handler.h"

#include <algorithm>

#include "protocol/encoding.h"
#include "protocol/model_tables.h"

namespace tickwell {
namespace {

bool Is(const uint8_t* data, const char* code) {
  return data[0] == code[0] && data[1] == code[1];
}

void DecodeModel(NodeIdentity& identity, const uint8_t* data, int length) {
  if (length != 5 && length != 6) {
    return;
  }
  identity.node_id.store(DecodeNodeId(data[2]));
  const int model = DecodeSmallNumber(data[3]);
  identity.model_code.store(model);
  // Set to 0 for other models, so that no extended code of an earlier reply lingers.
  identity.extended_model_code.store(
      model == kModelWithExtendedCode && length == 6 ? DecodeSmallNumber(data[4]) : 0);
}

void DecodeEnableBits(NodeMirror& mirror, const uint8_t* data, int length) {
  if (length != 5) {
    return;
  }
  const int outputs = std::clamp(mirror.output_count.load(), 0, kMaxOutputs);
  for (int i = 0; i < outputs; ++i) {
    // Each byte carries four outputs in its low bits, so the 0x20 offset can stay: 0x25 in data[2]
    // turns outputs 0 and 2 on, and output 4 is bit 0 of data[3].
    mirror.channels[i].enabled.store((data[2 + i / 4] >> (i % 4)) & 1);
  }
}

void DecodeTimes(NodeMirror& mirror, const uint8_t* data, int length) {
  // Two code characters, the channel, two characters for each time and the end byte: 2 + 1 + 2 + 2
  // + 1 = 8.
  if (length != 8) {
    return;
  }
  // A channel byte naming no output is recognised but writes nothing.
  const int channel = DecodeSmallNumber(data[2]);
  if (channel < 0 || channel >= kMaxOutputs) {
    return;
  }
  mirror.channels[channel].on_time.store(DecodeHexPair(data + 3));
  mirror.channels[channel].off_time.store(DecodeHexPair(data + 5));
}

void DecodeRunning(NodeMirror& mirror, const uint8_t* data, int length) {
  if (length == 4) {
    mirror.active.store(DecodeSmallNumber(data[2]));
  }
}

}  // namespace

int HandleResponse(const ResponseTarget& target, const uint8_t* data, int length) {
  if (length < 3) {
    return 0;
  }
  if (Is(data, "md")) {
    DecodeModel(target.identity, data, length);
  } else if (Is(data, "oh")) {
    DecodeEnableBits(target.mirror, data, length);
  } else if (Is(data, "oi")) {
    DecodeTimes(target.mirror, data, length);
  } else if (Is(data, "oj")) {
    DecodeRunning(target.mirror, data, length);
  } else if (!Is(data, "oc") && !Is(data, "ol") && !Is(data, "ot")) {
    return 0;
  }
  return 1;
}

}  // namespace tickwell
