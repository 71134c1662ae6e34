#include "cli/node_commands.h"

#include <chrono>
#include <cstddef>
#include <optional>

#include "cli/cause_text.h"
#include "protocol/model_tables.h"
#include "protocol/node_workflow.h"

namespace tickwell::cli {
namespace {

// An exchange that the link's loss ended has its cause, the end of the stream's being
// kLinkAborted too; else only the run's stop aborts an exchange here.
void Fail(const Session& session, std::chrono::milliseconds budget, NodeReport& report, int cause) {
  if (cause == session.LossCause()) {
    report.error = Told([cause] { return LossText(cause); });
    return;
  }
  report.interrupted = cause == kLinkAborted;
  report.error = Told([&report, cause, budget] {
    return report.interrupted ? Tr(kInterruptedText) : ExchangeCauseText(cause, budget);
  });
}

// The output count comes from the mirror and the rest from the identity, so this is called only
// once the node has been identified.
NodeFacts Facts(Session& session) {
  const NodeIdentity& identity = session.identity();
  return {.model_name = ModelDisplayName(identity.model_code, identity.extended_model_code),
          .model_code = identity.model_code,
          .extended_code = identity.extended_model_code,
          .id = identity.node_id,
          .outputs = session.mirror().output_count};
}

// A copy detached from the mirror, limited to the outputs the node has; it keeps its values when
// the mirror is changed or read again.
NodeSettings Settings(NodeMirror& mirror) {
  NodeSettings settings{.running = mirror.active != 0, .outputs = {}};
  for (int k = 0; k < mirror.output_count; ++k) {
    const ChannelSettings& channel = mirror.channels[k];
    settings.outputs.push_back({channel.enabled != 0, channel.on_time, channel.off_time});
  }
  return settings;
}

// The dialog's connect; false with the report's error set.
bool Connect(Session& session, std::chrono::milliseconds budget, NodeReport& report) {
  const workflow::ConnectEnd end = workflow::Connect(session);
  if (end.step != workflow::ConnectStep::kIdentify) {
    report.facts = Facts(session);
  }
  if (end.step == workflow::ConnectStep::kNoOutputs) {
    report.error = Told([] { return std::string(workflow::kNoOutputsText); });
    return false;
  }
  if (end.cause != 0) {
    Fail(session, budget, report, end.cause);
    return false;
  }
  report.settings = Settings(session.mirror());
  return true;
}

// The named outputs over what the node has, checked as the dialog checks its rows.
bool Overlay(const NodeWork& work, NodeMirror& mirror, NodeReport& report) {
  const SettingsChange& change = work.settings;
  for (int k = kMaxOutputs - 1; k >= 0; --k) {
    if (!change[k] || k < mirror.output_count) {
      continue;
    }
    const std::string named = std::to_string(k + 1);
    const std::string has = std::to_string(mirror.output_count);
    // A file that names more outputs than the node has is from another model.
    report.error = Told([&] {
      return !work.origin
                 ? Filled(Tr("DO%1: the node has %2 outputs"), {named, has})
                 : Filled(Tr("%1 holds %2 outputs, the node has %3 outputs: nothing written"),
                          {PlaceName(work.origin), named, has});
    });
    return false;
  }
  const std::optional<int> refused =
      workflow::StoreSettings(mirror, [&change](int k, ChannelSettings& channel) {
        if (change[k]) {
          channel.enabled = change[k]->enabled ? 1 : 0;
          channel.on_time = change[k]->on_time;
          channel.off_time = change[k]->off_time;
        }
      });
  if (refused) {
    report.error = Told([&] {
      return SettingWord(*refused, Settings(mirror).outputs[*refused]) + ": " +
             workflow::kTimeRangeText;
    });
    return false;
  }
  return true;
}

// The steps of the write to a node with this many outputs, by how far it got.
WriteSteps Steps(const workflow::WriteProgress& progress, int outputs) {
  std::vector<std::string> names{"OC"};
  for (int k = 0; k < outputs; ++k) {
    names.push_back("DO" + std::to_string(k + 1));
  }
  // With three outputs the names are OC, DO1, DO2, DO3. If the enable bits and one time were
  // answered, answered is 2: OC and DO1 are written, DO2 is unanswered and DO3 is not written.
  const auto answered = static_cast<size_t>((progress.enable_bits ? 1 : 0) + progress.times);
  WriteSteps steps;
  steps.written.assign(names.begin(), names.begin() + static_cast<ptrdiff_t>(answered));
  // Once every step is answered there is no name at this index, and only written is filled.
  if (answered < names.size()) {
    steps.unanswered.push_back(names[answered]);
    steps.not_written.assign(names.begin() + static_cast<ptrdiff_t>(answered) + 1, names.end());
  }
  return steps;
}

// What the write would change, output by output.
std::vector<OutputChange> Changes(const NodeSettings& now, const NodeSettings& then) {
  std::vector<OutputChange> changes;
  // Indexes both by the size of then, so the two must come from the same node with the same output
  // count.
  for (size_t k = 0; k < then.outputs.size(); ++k) {
    if (now.outputs[k] != then.outputs[k]) {
      changes.push_back({static_cast<int>(k), now.outputs[k], then.outputs[k]});
    }
  }
  return changes;
}

// "read back DO1=on:5:5 after writing DO1=on:10:20, DO5=...": every output that differs; empty
// when none does.
std::string Differences(const NodeSettings& read, const NodeSettings& written) {
  std::string text;
  for (size_t k = 0; k < written.outputs.size(); ++k) {
    if (read.outputs[k] != written.outputs[k]) {
      const int channel = static_cast<int>(k);
      const std::string difference =
          Filled(Tr("%1 after writing %2"),
                 {SettingWord(channel, read.outputs[k]), SettingWord(channel, written.outputs[k])});
      text += text.empty() ? Filled(Tr("read back %1"), {difference}) : Tr(", ") + difference;
    }
  }
  return text;
}

// Once the write has begun, the line holds what is known of the node, the settings read back
// whole or none, and on failure how far the write got.
void Apply(Session& session, const NodeWork& work, const Options& options, NodeReport& report) {
  if (!Overlay(work, session.mirror(), report)) {
    return;
  }
  NodeMirror& mirror = session.mirror();
  const NodeSettings written = Settings(mirror);
  if (options.dry_run) {
    report.changes = Changes(*report.settings, written);
    return;
  }
  // What was read before is no longer known to be the node's.
  report.settings.reset();
  report.wrote = true;
  workflow::WriteProgress progress;
  const int cause = workflow::WriteSettings(session, &progress);
  const WriteSteps steps = Steps(progress, mirror.output_count);
  if (cause != 0) {
    Fail(session, options.exchange_budget, report, cause);
    report.write = steps;
    return;
  }
  // What is compared must be what the node answers now, not what was just written.
  for (ChannelSettings& channel : mirror.channels) {
    channel.Forget();
  }
  if (const int read_cause = workflow::ReadSettings(session); read_cause != 0) {
    Fail(session, options.exchange_budget, report, read_cause);
    if (!report.interrupted) {
      report.error = Wrapped("read-back: %1", report.error);
    }
    report.write = steps;
    return;
  }
  report.settings = Settings(mirror);
  report.error = Told([&] { return Differences(*report.settings, written); });
  if (!report.fine()) {
    report.write = steps;
  }
}

void StartStop(Session& session, bool start, std::chrono::milliseconds budget, NodeReport& report) {
  report.was_running = report.settings->running;
  report.wrote = true;
  if (const int cause = workflow::StartOrStop(session, start); cause != 0) {
    Fail(session, budget, report, cause);
    return;
  }
  report.settings->running = start;
}

}  // namespace

NodeReport RunNodeCommand(Session& session, const NodeWork& work, const Options& options) {
  const Command command = options.command;
  const std::chrono::milliseconds budget = options.exchange_budget;
  NodeReport report;
  report.node = work.node;
  session.SelectNode(work.node);
  if (command == Command::kIdentify || command == Command::kScan) {
    if (const int cause = workflow::Identify(session); cause == 0) {
      report.facts = Facts(session);
    } else if (command == Command::kScan && cause == kLinkTimeout) {
      report.silent = true;
    } else {
      Fail(session, budget, report, cause);
    }
    return report;
  }
  if (!Connect(session, budget, report)) {
    if (command == Command::kApply && report.interrupted && !options.dry_run) {
      report.write = WriteSteps{};  // stopped before the write
    }
    return report;
  }
  switch (command) {
    case Command::kApply:
      Apply(session, work, options, report);
      break;
    case Command::kStart:
    case Command::kStop:
      StartStop(session, command == Command::kStart, budget, report);
      break;
    default:
      break;
  }
  return report;
}

}  // namespace tickwell::cli
