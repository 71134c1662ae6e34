#pragma once

#include <cstdint>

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
// "OL"; once it is answered the mirror's active flag follows.
int SetRunning(Session& session, bool start);

}  // namespace tickwell::workflow
