#include "cli/report_format.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "cli/cause_text.h"
#include "messages/display_width.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

constexpr char kActive[] = "Active";
constexpr char kNonActive[] = "Non-active";

// Widths in the columns a terminal gives the text, so that a Japanese header lines up.
std::string Padded(std::string text, size_t width) {
  const size_t shown = DisplayWidth(text);
  if (shown < width) {
    text.append(width - shown, ' ');
  }
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  const size_t shown = DisplayWidth(text);
  return shown < width ? std::string(width - shown, ' ') + text : text;
}

// A column of the table: at least as wide as its header in the language shown.
struct Column {
  const char* header;
  size_t width;
  bool right;

  size_t Width() const { return std::max(width, DisplayWidth(Tr(header))); }
  std::string Cell(const std::string& text) const {
    return right ? RightAligned(text, Width()) : Padded(text, Width());
  }
  std::string Header() const { return Cell(Tr(header)); }
};

Column GatewayColumn(size_t gateway_width) {
  return {Marked("GATEWAY"), gateway_width, false};
}

constexpr Column kNode{Marked("NODE"), 4, true};
constexpr Column kState{Marked("STATE"), 12, false};
constexpr std::array kFacts{
    Column{Marked("MODEL"), 8, false},  Column{Marked("CODE"), 4, true},
    Column{Marked("EXT"), 5, true},     Column{Marked("ID"), 5, true},
    Column{Marked("OUTPUTS"), 9, true},
};

// The gateway and node columns that every line starts with.
std::string Lead(const std::string& gateway, const std::string& node, size_t gateway_width) {
  return GatewayColumn(gateway_width).Cell(gateway) + "  " + kNode.Cell(node) + "  ";
}

const char* StateText(bool running) {
  return running ? kActive : kNonActive;
}

// Index k counts from 0 and SettingWord adds 1: two outputs give "DO1=on:10:20 DO2=off:5:5", a
// form that ParseSettingsWords reads back.
std::string Words(const NodeSettings& settings) {
  std::string words;
  for (size_t k = 0; k < settings.outputs.size(); ++k) {
    if (k != 0) {
      words.push_back(' ');
    }
    words += SettingWord(static_cast<int>(k), settings.outputs[k]);
  }
  return words;
}

bool ShowsFacts(Command command) {
  return command == Command::kIdentify || command == Command::kScan;
}

bool ShowsOutputs(Command command) {
  return command == Command::kRead || command == Command::kApply;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    joined += (joined.empty() ? "" : " ") + name;
  }
  return joined;
}

// "; written OC DO1; unanswered DO2; not written DO3", the empty parts left out.
std::string StepsText(const WriteSteps& steps) {
  std::string text;
  for (const auto& [label, names] : {std::pair{Marked("written %1"), &steps.written},
                                     std::pair{Marked("unanswered %1"), &steps.unanswered},
                                     std::pair{Marked("not written %1"), &steps.not_written}}) {
    if (!names->empty()) {
      text += "; " + Filled(Tr(label), {Joined(*names)});
    }
  }
  return text.empty() ? "; " + Tr("nothing written") : text;
}

// "would change DO1=on:5:5 -> DO1=on:10:20, DO3=...", or that nothing would.
std::string ChangesText(const std::vector<OutputChange>& changes) {
  if (changes.empty()) {
    return Tr("nothing would change");
  }
  std::string list;
  for (size_t i = 0; i < changes.size(); ++i) {
    const OutputChange& change = changes[i];
    list += (i == 0 ? "" : Tr(", ")) + SettingWord(change.channel, change.from) + " -> " +
            SettingWord(change.channel, change.to);
  }
  return Filled(Tr("would change %1"), {list});
}

// ReadOutputs in the settings file parser accepts exactly these four keys, so a key added or
// renamed here makes it refuse the backups that read --json prints.
nlohmann::ordered_json OutputJson(int channel, const OutputSetting& output) {
  return {{"output", "DO" + std::to_string(channel + 1)},
          {"enabled", output.enabled},
          {"on_time", output.on_time},
          {"off_time", output.off_time}};
}

std::string FactsColumns(const NodeFacts& facts) {
  const std::array<std::string, kFacts.size()> cells{
      facts.model_name, std::to_string(facts.model_code), std::to_string(facts.extended_code),
      std::to_string(facts.id), std::to_string(facts.outputs)};
  std::string columns;
  for (size_t k = 0; k < kFacts.size(); ++k) {
    columns += kFacts[k].Cell(cells[k]);
  }
  return columns;
}

}  // namespace

std::string PlainHeader(Command command, size_t gateway_width) {
  const std::string header = Lead(Tr("GATEWAY"), Tr("NODE"), gateway_width);
  if (ShowsFacts(command)) {
    std::string facts;
    for (const Column& column : kFacts) {
      facts += column.Header();
    }
    return header + facts;
  }
  if (ShowsOutputs(command)) {
    return header + kState.Header() + Tr("OUTPUTS");
  }
  return header + Tr(kState.header);
}

std::string PlainLine(Command command, const NodeReport& report, size_t gateway_width) {
  const std::string line = Lead(report.gateway, std::to_string(report.node), gateway_width);
  if (!report.started) {
    return line + Tr(kNotStartedText);
  }
  if (!report.fine()) {
    return line + Filled(Tr("failed: %1"), {report.error.shown}) +
           (report.write ? StepsText(*report.write) : "");
  }
  if (ShowsFacts(command)) {
    return line + FactsColumns(*report.facts);
  }
  if (ShowsOutputs(command)) {
    return line + kState.Cell(StateText(report.settings->running)) +
           (report.changes ? ChangesText(*report.changes) : Words(*report.settings));
  }
  return line + StateText(*report.was_running) + " -> " + StateText(report.settings->running);
}

std::string PlainReopenLine(const NodeReport& report, size_t gateway_width) {
  return Lead(report.gateway, "", gateway_width) +
         Filled(Tr("opening the link again: %1"),
                {*report.reopened == 0 ? Tr("the last open failed") : LossText(*report.reopened)});
}

std::string JsonLine(Command command, const NodeReport& report,
                     const std::optional<RoundStamp>& stamp) {
  nlohmann::ordered_json json;
  if (stamp) {
    json["round"] = stamp->round;
    json["time"] = stamp->time;
    json["reopened"] = report.reopened.has_value();
  }
  json["gateway"] = report.gateway;
  json["node"] = report.node;
  json["ok"] = report.fine();
  if (!report.fine()) {
    json["error"] = report.error.english;
  }
  if (command == Command::kScan) {
    json["answered"] = report.answered();
  }
  if (report.write) {
    json["written"] = report.write->written;
    json["unanswered"] = report.write->unanswered;
    json["not_written"] = report.write->not_written;
  }
  if (report.facts) {
    json["model"] = report.facts->model_name;
    json["model_code"] = report.facts->model_code;
    json["extended_code"] = report.facts->extended_code;
    json["id"] = report.facts->id;
    json["outputs"] = report.facts->outputs;
  }
  if (report.was_running) {
    json["was_running"] = *report.was_running;
  }
  if (report.settings && !ShowsFacts(command)) {
    json["running"] = report.settings->running;
    nlohmann::ordered_json outputs = nlohmann::ordered_json::array();
    for (size_t k = 0; k < report.settings->outputs.size(); ++k) {
      outputs.push_back(OutputJson(static_cast<int>(k), report.settings->outputs[k]));
    }
    json["settings"] = outputs;
  }
  if (report.changes) {
    nlohmann::ordered_json changes = nlohmann::ordered_json::array();
    for (const OutputChange& change : *report.changes) {
      changes.push_back({{"from", OutputJson(change.channel, change.from)},
                         {"to", OutputJson(change.channel, change.to)}});
    }
    json["changes"] = changes;
  }
  // A gateway name is the user's text, which need not be UTF-8.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tickwell::cli
