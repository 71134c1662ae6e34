#include "cli/report_format.h"

#include <nlohmann/json.hpp>

#include "cli/cause_text.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

constexpr char kActive[] = "Active";
constexpr char kNonActive[] = "Non-active";

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) {
    text.append(width - text.size(), ' ');
  }
  return text;
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

const char* StateText(bool running) {
  return running ? kActive : kNonActive;
}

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
  for (const auto& [label, names] :
       {std::pair{"written", &steps.written}, std::pair{"unanswered", &steps.unanswered},
        std::pair{"not written", &steps.not_written}}) {
    if (!names->empty()) {
      text += std::string("; ") + label + " " + Joined(*names);
    }
  }
  return text.empty() ? "; nothing written" : text;
}

// "would change DO1=on:5:5 -> DO1=on:10:20, DO3=...", or that nothing would.
std::string ChangesText(const std::vector<OutputChange>& changes) {
  if (changes.empty()) {
    return "nothing would change";
  }
  std::string text = "would change ";
  for (size_t i = 0; i < changes.size(); ++i) {
    const OutputChange& change = changes[i];
    text += (i == 0 ? "" : ", ") + SettingWord(change.channel, change.from) + " -> " +
            SettingWord(change.channel, change.to);
  }
  return text;
}

nlohmann::ordered_json OutputJson(int channel, const OutputSetting& output) {
  return {{"output", "DO" + std::to_string(channel + 1)},
          {"enabled", output.enabled},
          {"on_time", output.on_time},
          {"off_time", output.off_time}};
}

std::string FactsColumns(const NodeFacts& facts) {
  return Padded(facts.model_name, 8) + RightAligned(std::to_string(facts.model_code), 4) +
         RightAligned(std::to_string(facts.extended_code), 5) +
         RightAligned(std::to_string(facts.id), 5) + RightAligned(std::to_string(facts.outputs), 9);
}

}  // namespace

std::string PlainHeader(Command command, size_t gateway_width) {
  std::string header = Padded("GATEWAY", gateway_width) + "  NODE  ";
  if (ShowsFacts(command)) {
    return header + "MODEL   CODE  EXT   ID  OUTPUTS";
  }
  if (ShowsOutputs(command)) {
    return header + Padded("STATE", 12) + "OUTPUTS";
  }
  return header + "STATE";
}

std::string PlainLine(Command command, const NodeReport& report, size_t gateway_width) {
  std::string line = Padded(report.gateway, gateway_width) + "  " +
                     RightAligned(std::to_string(report.node), 4) + "  ";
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
    return line + Padded(StateText(report.settings->running), 12) +
           (report.changes ? ChangesText(*report.changes) : Words(*report.settings));
  }
  return line + StateText(*report.was_running) + " -> " + StateText(report.settings->running);
}

std::string PlainReopenLine(const NodeReport& report, size_t gateway_width) {
  return Padded(report.gateway, gateway_width) + "        opening the link again: " +
         (*report.reopened == 0 ? "the last open failed" : LossText(*report.reopened));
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
