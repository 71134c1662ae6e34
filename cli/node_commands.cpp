#include "cli/node_commands.h"

#include "protocol/model_tables.h"
#include "protocol/node_workflow.h"

namespace tickwell::cli {
namespace {

NodeFacts Facts(Session& session) {
  const NodeIdentity& identity = session.identity();
  return {.model_name = ModelDisplayName(identity.model_code, identity.extended_model_code),
          .model_code = identity.model_code,
          .extended_code = identity.extended_model_code,
          .id = identity.node_id,
          .outputs = session.mirror().output_count};
}

NodeSettings Settings(NodeMirror& mirror) {
  NodeSettings settings{.running = mirror.active != 0, .outputs = {}};
  for (int k = 0; k < mirror.output_count; ++k) {
    const ChannelSettings& channel = mirror.channels[k];
    settings.outputs.push_back({channel.enabled != 0, channel.on_time, channel.off_time});
  }
  return settings;
}

// Identify and read, as the dialog's connect does; false with the report's error set.
bool Connect(Session& session, NodeReport& report) {
  if (const int cause = workflow::Identify(session); cause != 0) {
    report.error = FormatLinkError(cause);
    return false;
  }
  report.facts = Facts(session);
  if (report.facts->outputs == 0) {
    report.error = workflow::kNoOutputsText;
    return false;
  }
  if (const int cause = workflow::ReadSettings(session); cause != 0) {
    report.error = FormatLinkError(cause);
    return false;
  }
  report.settings = Settings(session.mirror());
  return true;
}

// The named outputs over what the node has, checked as the dialog checks its rows.
bool Overlay(const SettingsChange& change, NodeMirror& mirror, NodeReport& report) {
  for (int k = 0; k < kMaxOutputs; ++k) {
    if (change[k] && k >= mirror.output_count) {
      report.error = "DO" + std::to_string(k + 1) + ": the node has " +
                     std::to_string(mirror.output_count) + " outputs";
      return false;
    }
  }
  for (int k = 0; k < mirror.output_count; ++k) {
    ChannelSettings& channel = mirror.channels[k];
    if (change[k]) {
      channel.enabled = change[k]->enabled ? 1 : 0;
      channel.on_time = change[k]->on_time;
      channel.off_time = change[k]->off_time;
    }
    if (!workflow::TimeInRange(channel.on_time) || !workflow::TimeInRange(channel.off_time)) {
      report.error = SettingWord(k, Settings(mirror).outputs[k]) + ": " + workflow::kTimeRangeText;
      return false;
    }
  }
  return true;
}

void Apply(Session& session, const SettingsChange& change, NodeReport& report) {
  if (!Overlay(change, session.mirror(), report)) {
    return;
  }
  NodeMirror& mirror = session.mirror();
  const NodeSettings written = Settings(mirror);
  int cause = workflow::WriteSettings(session);
  if (cause == 0) {
    // What is compared must be what the node answers now, not what was just written.
    for (ChannelSettings& channel : mirror.channels) {
      channel.Forget();
    }
    cause = workflow::ReadSettings(session);
  }
  if (cause != 0) {
    report.error = FormatLinkError(cause);
    return;
  }
  report.settings = Settings(session.mirror());
  for (size_t k = 0; k < written.outputs.size(); ++k) {
    if (report.settings->outputs[k] != written.outputs[k]) {
      report.error = "read back " + SettingWord(static_cast<int>(k), report.settings->outputs[k]) +
                     " after writing " + SettingWord(static_cast<int>(k), written.outputs[k]);
      return;
    }
  }
}

void StartStop(Session& session, bool start, NodeReport& report) {
  report.was_running = report.settings->running;
  if (const int cause = workflow::SetRunning(session, start); cause != 0) {
    report.error = FormatLinkError(cause);
    return;
  }
  report.settings->running = start;
}

}  // namespace

NodeReport RunNodeCommand(Session& session, int node, Command command,
                          const SettingsChange& settings) {
  NodeReport report;
  report.node = node;
  session.SelectNode(node);
  if (command == Command::kIdentify || command == Command::kScan) {
    if (const int cause = workflow::Identify(session); cause == 0) {
      report.facts = Facts(session);
    } else if (command == Command::kScan && cause == kLinkTimeout) {
      report.answered = false;
    } else {
      report.error = FormatLinkError(cause);
    }
    return report;
  }
  if (!Connect(session, report)) {
    return report;
  }
  switch (command) {
    case Command::kApply:
      Apply(session, settings, report);
      break;
    case Command::kStart:
    case Command::kStop:
      StartStop(session, command == Command::kStart, report);
      break;
    default:
      break;
  }
  return report;
}

}  // namespace tickwell::cli
