/*
 * Reads a backup back into work for each node, checking the lines against the form that JsonLine
 * writes for a read. The first bad line refuses the whole text, so a caller never gets part of a
 * damaged backup. Lines of nodes that were not read become notes instead of work.
 */
#include "cli/settings_file.h"

#include <nlohmann/json.hpp>
#include <set>

#include "cli/data_file.h"
#include "protocol/node_workflow.h"

namespace tickwell::cli {
namespace {

using Json = nlohmann::json;

// What read --json prints; a key of any other command's lines, or none of ours, is refused.
const std::set<std::string> kKeys = {"gateway",    "node",          "ok", "error",   "model",
                                     "model_code", "extended_code", "id", "outputs", "running",
                                     "settings"};

// A number written as 5.0 is held as floating point and so refused, even though its value is
// whole.
bool IsInteger(const Json& value) {
  return value.is_number_integer() || value.is_number_unsigned();
}

// The outputs of one line, DO1 first; an empty text when they are as read --json prints them.
std::string ReadOutputs(const Json& settings, SettingsChange& change) {
  if (!settings.is_array() || settings.empty() || settings.size() > kMaxOutputs) {
    return "\"settings\" is not a list of 1 to 5 outputs";
  }
  for (size_t k = 0; k < settings.size(); ++k) {
    const Json& output = settings[k];
    const std::string name = "DO" + std::to_string(k + 1);
    // The order matters: a const JSON object must not be indexed by a key it lacks, so contains is
    // asked first. Comparing with the expected name also refuses outputs that are swapped,
    // repeated or skipped.
    if (!output.is_object() || !output.contains("output") || output["output"] != name) {
      return "output " + std::to_string(k + 1) + " of \"settings\" is not " + name;
    }
    // Four keys in all, with "output" found above and the other three required below, leave no
    // room for an unknown one.
    if (output.size() != 4) {
      return name + " has other keys than output, enabled, on_time and off_time";
    }
    // A missing key yields null here, which then fails the type test like a wrong value does.
    const Json& enabled = output.value("enabled", Json());
    const Json& on_time = output.value("on_time", Json());
    const Json& off_time = output.value("off_time", Json());
    if (!enabled.is_boolean() || !IsInteger(on_time) || !IsInteger(off_time)) {
      return name + " needs \"enabled\" true or false and whole \"on_time\" and \"off_time\"";
    }
    // The range is tested on 64 bits before the values are narrowed to int.
    if (!workflow::TimeInRange(on_time.get<int64_t>()) ||
        !workflow::TimeInRange(off_time.get<int64_t>())) {
      return name + ": " + workflow::kTimeRangeText;
    }
    // Entries past the end of the list stay empty: with two outputs given, DO3 to DO5 are left
    // unset.
    change[k] = OutputSetting{enabled.get<bool>(), on_time.get<int>(), off_time.get<int>()};
  }
  return {};
}

}  // namespace

Parsed<Backup> ParseBackup(std::string_view text, const std::string& file) {
  Backup backup;
  std::set<int> nodes;
  const std::vector<std::string_view> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blank lines are counted too, so the number matches what an editor shows.
    const std::string where = DataFileName(file) + " line " + std::to_string(i + 1);
    const auto refuse = [&where](const std::string& why) {
      return Parsed<Backup>::Failure(where + ": " + why);
    };
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) {
      continue;
    }
    // With exceptions turned off, broken text gives a discarded value, which is not an object, so
    // the next test covers both cases.
    Json line = Json::parse(lines[i], nullptr, false);
    if (!line.is_object()) {
      return refuse("not a JSON object as read --json prints");
    }
    for (const auto& [key, value] : line.items()) {
      if (!kKeys.contains(key)) {
        return refuse("\"" + key + "\" is not a key of read --json");
      }
    }
    const Json& node = line.value("node", Json());
    if (!IsInteger(node) || node.get<int64_t>() < 0 || node.get<int64_t>() > 254) {
      return refuse("\"node\" is not an address from 0 to 254");
    }
    const int address = node.get<int>();
    if (!line.value("ok", Json()).is_boolean()) {
      return refuse("\"ok\" is not true or false");
    }
    // This comes before the duplicate check, so a failed line for node 7 and a good one for node 7
    // can stand in the same file.
    if (!line["ok"].get<bool>()) {
      backup.notes.push_back(where + ": node " + std::to_string(address) +
                             " was not read; left out");
      continue;
    }
    NodeWork work{.node = address, .settings = {}, .origin = where};
    if (const std::string why = ReadOutputs(line.value("settings", Json()), work.settings);
        !why.empty()) {
      return refuse(why);
    }
    // Indexing "settings" is possible because ReadOutputs has just accepted it. The count itself
    // may be absent, but must agree when present.
    if (line.contains("outputs") && line["outputs"] != line["settings"].size()) {
      return refuse("\"outputs\" is not the number of outputs in \"settings\"");
    }
    // Addresses are compared without regard to the gateway, so a backup holding node 7 from two
    // gateways is refused.
    if (!nodes.insert(address).second) {
      return refuse("node " + std::to_string(address) + " a second time");
    }
    backup.nodes.push_back(std::move(work));
  }
  if (backup.nodes.empty()) {
    return Parsed<Backup>::Failure(DataFileName(file) + ": no node to restore");
  }
  return {backup, {}};
}

}  // namespace tickwell::cli
