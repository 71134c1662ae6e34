#include "cli/settings_file.h"

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "cli/data_file.h"
#include "cli/gateway_address.h"
#include "cli/json_text.h"
#include "messages/translate.h"
#include "operator_input/node_address.h"
#include "operator_input/text_rules.h"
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
    return Tr("\"settings\" is not a list of 1 to 5 outputs");
  }
  for (size_t k = 0; k < settings.size(); ++k) {
    const Json& output = settings[k];
    const std::string name = "DO" + std::to_string(k + 1);
    if (!output.is_object() || !output.contains("output") || output["output"] != name) {
      return Filled(Tr("output %1 of \"settings\" is not %2"), {std::to_string(k + 1), name});
    }
    if (output.size() != 4) {
      return Filled(Tr("%1 has other keys than output, enabled, on_time and off_time"), {name});
    }
    const Json& enabled = output.value("enabled", Json());
    const Json& on_time = output.value("on_time", Json());
    const Json& off_time = output.value("off_time", Json());
    if (!enabled.is_boolean() || !IsInteger(on_time) || !IsInteger(off_time)) {
      return Filled(Tr("%1 needs \"enabled\" true or false and whole \"on_time\" and \"off_time\""),
                    {name});
    }
    if (!workflow::TimeInRange(on_time.get<int64_t>()) ||
        !workflow::TimeInRange(off_time.get<int64_t>())) {
      return name + ": " + workflow::kTimeRangeText;
    }
    change[k] = OutputSetting{enabled.get<bool>(), on_time.get<int>(), off_time.get<int>()};
  }
  return {};
}

// The objects of a backup, each with where it is for the messages.
struct Entry {
  Json line;
  DataPlace where;
};

// The entries of text, or why it holds none as read --json prints them.
Parsed<std::vector<Entry>> Entries(std::string_view text, const std::string& file) {
  const auto at_line = [&](size_t at) {
    return DataPlace{.file = file, .number = LineNumberAt(text, at)};
  };
  std::vector<Entry> entries;
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && text[first] == '[') {
    JsonText list = ParseJson(text);
    if (!list.ok()) {
      return Parsed<std::vector<Entry>>::Failure(PlaceName(at_line(list.error_at)) + ": " +
                                                 list.why);
    }
    for (size_t k = 0; k < list.value.size(); ++k) {
      entries.push_back(
          {std::move(list.value[k]), DataPlace{.file = file, .entry = true, .number = k + 1}});
    }
    return {std::move(entries), {}};
  }
  for (const JsonPiece& piece : JsonValues(text)) {
    JsonText value = ParseJson(piece.text);
    if (!value.ok()) {
      return Parsed<std::vector<Entry>>::Failure(PlaceName(at_line(piece.at + value.error_at)) +
                                                 ": " + value.why);
    }
    entries.push_back({std::move(value.value), at_line(piece.at)});
  }
  return {std::move(entries), {}};
}

// A line's "gateway" as GatewayName names it: a LAN gateway with its port, a device as it is.
Parsed<std::string> LineGateway(const Json& gateway) {
  if (!gateway.is_string()) {
    return Parsed<std::string>::Failure(Tr("\"gateway\" is not a text"));
  }
  const std::string text = Trim(gateway.get<std::string>());
  if (const std::string why = UnnamedCharacters(text); !why.empty()) {
    return Parsed<std::string>::Failure(Filled(Tr("\"gateway\" %1"), {why}));
  }
  const Parsed<LanEndpoint> lan = ParseGatewayAddress(text);
  return {lan.ok() ? GatewayName(lan.value) : text, {}};
}

// The nodes read so far, each of a gateway once.
class BackupBuilder {
 public:
  // An empty text, or why the line is refused.
  std::string Add(const Json& line, const DataPlace& where) {
    if (!line.is_object()) {
      return Tr("not a JSON object as read --json prints");
    }
    for (const auto& [key, value] : line.items()) {
      if (!kKeys.contains(key)) {
        return Filled(Tr("%1 is not a key of read --json"), {Quoted(key)});
      }
    }
    const Json& node = line.value("node", Json());
    if (!IsInteger(node) || !NodeInRange(node.get<int64_t>())) {
      return Filled(Tr("\"node\" is not an address from %1 to %2"),
                    {"0", std::to_string(kMaxNode)});
    }
    const int address = node.get<int>();
    if (!line.value("ok", Json()).is_boolean()) {
      return Tr("\"ok\" is not true or false");
    }
    std::string gateway;
    if (line.contains("gateway")) {
      const Parsed<std::string> named = LineGateway(line["gateway"]);
      if (!named.ok()) {
        return named.error;
      }
      gateway = named.value;
    }
    if (lines_named_gateway_ && *lines_named_gateway_ != !gateway.empty()) {
      return gateway.empty() ? Tr("no \"gateway\", where the lines before name theirs")
                             : Tr("a \"gateway\", where the lines before name none");
    }
    lines_named_gateway_ = !gateway.empty();
    if (!line["ok"].get<bool>()) {
      backup_.notes.push_back(
          PlaceName(where) + ": " +
          Filled(Tr("node %1 was not read; left out"), {std::to_string(address)}));
      return {};
    }
    BackupNode read{gateway, {.node = address, .settings = {}, .origin = where}};
    if (const std::string why = ReadOutputs(line.value("settings", Json()), read.work.settings);
        !why.empty()) {
      return why;
    }
    if (line.contains("outputs") && line["outputs"] != line["settings"].size()) {
      return Tr("\"outputs\" is not the number of outputs in \"settings\"");
    }
    if (!seen_.emplace(gateway, address).second) {
      return gateway.empty()
                 ? Filled(Tr("node %1 a second time"), {std::to_string(address)})
                 : Filled(Tr("node %1 of %2 a second time"), {std::to_string(address), gateway});
    }
    backup_.nodes.push_back(std::move(read));
    return {};
  }

  Backup Take() { return std::move(backup_); }

 private:
  Backup backup_;
  std::set<std::pair<std::string, int>> seen_;
  std::optional<bool> lines_named_gateway_;
};

}  // namespace

Parsed<Backup> ParseBackup(std::string_view text, const std::string& file) {
  const Parsed<std::vector<Entry>> entries = Entries(text, file);
  if (!entries.ok()) {
    return Parsed<Backup>::Failure(entries.error);
  }
  BackupBuilder backup;
  for (const Entry& entry : entries.value) {
    if (const std::string why = backup.Add(entry.line, entry.where); !why.empty()) {
      return Parsed<Backup>::Failure(PlaceName(entry.where) + ": " + why);
    }
  }
  Backup read = backup.Take();
  if (read.nodes.empty()) {
    return Parsed<Backup>::Failure(DataFileName(file) + ": " + Tr("no node to restore"));
  }
  return {std::move(read), {}};
}

}  // namespace tickwell::cli
