#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "protocol/session.h"

// The exchanges of the operator's workflows, in the order the node is asked. Each returns 0 or
// the cause of the exchange that failed, after which no further command is sent.
namespace tickwell::workflow {

// Valid ON and OFF times, in units of 100 ms.
inline constexpr int kMinTime = 1;
inline constexpr int kMaxTime = 255;
inline constexpr char kTimeRangeText[] = "1-255の範囲で設定してください。";
inline constexpr char kNoOutputsText[] = "自動ONOFF機能に対応していないモデルです。";

// Compared as signed numbers, as a field read as unsigned 32 bits is.
bool TimeInRange(int64_t time);

// Stores each output's settings, from DO1 up, with store(channel, settings) and checks its times
// once stored: returns the channel of the first out of range, after which nothing more is stored,
// or nothing when every time is in range.
std::optional<int> StoreSettings(NodeMirror& mirror,
                                 const std::function<void(int, ChannelSettings&)>& store);

// Bit i is the enabled flag of channel i, for the channels below the output count.
int EnableMask(const NodeMirror& mirror);

// "MD"; then the mirror's output count is the model's (0: the model cannot cycle).
int Identify(Session& session);
// "OJ", "OH", then "OI" for each output.
int ReadSettings(Session& session);
// How far a write has got: the exchanges answered, in the order they are made.
struct WriteProgress {
  bool enable_bits = false;  // "OC"
  int times = 0;             // the "OT" of DO1 to DOn
};
// "OC" with the mirror's enable bits, then "OT" with each output's times. progress, when given,
// follows each answered exchange.
int WriteSettings(Session& session, WriteProgress* progress = nullptr);
// Where the connect sequence ended.
enum class ConnectStep {
  kIdentify,   // "MD" failed
  kNoOutputs,  // the model cannot cycle: refused, nothing more is asked
  kRead,       // the settings were read, or their read failed
};
struct ConnectEnd {
  ConnectStep step = ConnectStep::kIdentify;
  int cause = 0;  // of the exchange that failed

  bool connected() const { return step == ConnectStep::kRead && cause == 0; }
};
// What the caller does between the sequence's steps, on the sequence's thread.
struct ConnectSteps {
  std::function<void()> identified;  // "MD" answered: the identity and output count are known
  std::function<void()> reading;     // the model can cycle: before its settings are read
};
// Identify, refuse a model without outputs, then ReadSettings.
ConnectEnd Connect(Session& session, const ConnectSteps& steps = {});

// "OL"; once it is answered the mirror's active flag follows.
int StartOrStop(Session& session, bool start);

}  // namespace tickwell::workflow
