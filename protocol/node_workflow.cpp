#include "protocol/node_workflow.h"

#include "protocol/commands.h"
#include "protocol/model_tables.h"

namespace tickwell::workflow {

bool TimeInRange(int64_t time) {
  return time >= kMinTime && time <= kMaxTime;
}

std::optional<int> StoreSettings(NodeMirror& mirror,
                                 const std::function<void(int, ChannelSettings&)>& store) {
  // OutputCountForModel gives at most 5, the size of channels, which keeps k in range.
  for (int k = 0; k < mirror.output_count; ++k) {
    ChannelSettings& channel = mirror.channels[k];
    store(k, channel);
    // The check follows the store, so an out-of-range value stays in the mirror when k is
    // returned.
    if (!TimeInRange(channel.on_time) || !TimeInRange(channel.off_time)) {
      return k;
    }
  }
  return std::nullopt;
}

int EnableMask(const NodeMirror& mirror) {
  int bits = 0;
  for (int k = 0; k < mirror.output_count; ++k) {
    if (mirror.channels[k].enabled == 1) {
      // Outputs 0 and 2 enabled give 1 + 4 = 5.
      bits |= 1 << k;
    }
  }
  return bits;
}

int Identify(Session& session) {
  const int cause = session.SendCommand(command::AskModel());
  if (cause == 0) {
    session.mirror().output_count = OutputCountForModel(session.identity().model_code);
  }
  return cause;
}

int ReadSettings(Session& session) {
  const int outputs = session.mirror().output_count;
  int cause = session.SendCommand(command::AskRunning());
  if (cause == 0) {
    cause = session.SendCommand(command::AskEnableBits());
  }
  for (int channel = 0; cause == 0 && channel < outputs; ++channel) {
    cause = session.SendCommand(command::AskTimes(channel));
  }
  return cause;
}

int WriteSettings(Session& session, WriteProgress* progress) {
  WriteProgress ignored;
  WriteProgress& done = progress != nullptr ? *progress : ignored;
  // Cleared before the first send, so that a failure there leaves no progress from an earlier
  // write.
  done = {};
  NodeMirror& mirror = session.mirror();
  int cause = session.SendCommand(command::SetEnableBits(EnableMask(mirror)));
  done.enable_bits = cause == 0;
  for (int k = 0; cause == 0 && k < mirror.output_count; ++k) {
    cause = session.SendCommand(
        command::SetTimes(k, mirror.channels[k].on_time, mirror.channels[k].off_time));
    done.times += cause == 0 ? 1 : 0;
  }
  return cause;
}

ConnectEnd Connect(Session& session, const ConnectSteps& steps) {
  if (const int cause = Identify(session); cause != 0) {
    return {.step = ConnectStep::kIdentify, .cause = cause};
  }
  if (steps.identified) {
    steps.identified();
  }
  if (session.mirror().output_count == 0) {
    return {.step = ConnectStep::kNoOutputs, .cause = 0};
  }
  if (steps.reading) {
    steps.reading();
  }
  return {.step = ConnectStep::kRead, .cause = ReadSettings(session)};
}

int StartOrStop(Session& session, bool start) {
  const int cause = session.SendCommand(command::SetRunning(start));
  if (cause == 0) {
    session.mirror().active = start ? 1 : 0;
  }
  return cause;
}

}  // namespace tickwell::workflow
