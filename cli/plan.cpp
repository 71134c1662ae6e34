#include "cli/plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "cli/csv.h"
#include "cli/data_file.h"
#include "cli/field_text.h"
#include "cli/gateway_address.h"
#include "cli/json_text.h"
#include "messages/translate.h"
#include "operator_input/node_address.h"
#include "operator_input/text_rules.h"

namespace tickwell::cli {
namespace {

using Json = nlohmann::json;
using Plan = Parsed<std::vector<GatewayWork>>;

constexpr char kCsvHeader[] = "gateway,node,settings";
constexpr std::array<std::string_view, 3> kColumns = {"gateway", "node", "settings"};

// The rows read so far, each gateway once and each of its nodes once.
class PlanBuilder {
 public:
  // An empty text, or why the row is refused.
  std::string Add(std::string_view gateway_text, std::string_view node_text,
                  std::string_view settings_text, const DataPlace& where) {
    const Parsed<LanEndpoint> gateway = ParseGatewayAddress(gateway_text);
    if (!gateway.ok()) {
      return Filled(Tr("gateway %1"), {gateway.error});
    }
    if (const size_t at = ControlCharacterAt(settings_text, "\t"); at != std::string::npos) {
      return Filled(Tr("settings hold a control character, %1"),
                    {ShownText(settings_text.substr(at, 1))});
    }
    std::istringstream split{std::string(settings_text)};
    std::vector<std::string> words;
    for (std::string word; split >> word;) {
      words.push_back(word);
    }
    if (words.empty()) {
      return Tr("no settings");
    }
    const Parsed<SettingsChange> settings = ParseSettingsWords(words);
    if (!settings.ok()) {
      return Filled(Tr("settings %1"), {settings.error});
    }
    const Parsed<int> node = NodeOf(node_text);
    if (!node.ok()) {
      return node.error;
    }
    const Endpoint endpoint = gateway.value;
    const std::string name = GatewayName(endpoint);
    if (!seen_.emplace(name, node.value).second) {
      return Filled(Tr("node %1 of %2 a second time"), {std::to_string(node.value), name});
    }
    auto found = std::find_if(work_.begin(), work_.end(), [&name](const GatewayWork& work) {
      return GatewayName(work.gateway) == name;
    });
    if (found == work_.end()) {
      work_.push_back({endpoint, {}});
      found = work_.end() - 1;
    }
    found->nodes.push_back({node.value, settings.value, where});
    return {};
  }

  // Moves the rows out, so it is called once, after the last Add.
  std::vector<GatewayWork> Take() { return std::move(work_); }

 private:
  static Parsed<int> NodeOf(std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !NodeInRange(value = std::stoi(std::string(text)))) {
      return Parsed<int>::Failure(Filled(Tr("node %1 is not an address from %2 to %3"),
                                         {Quoted(text), "0", std::to_string(kMaxNode)}));
    }
    return {value, {}};
  }

  std::vector<GatewayWork> work_;
  std::set<std::pair<std::string, int>> seen_;
};

bool Blank(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const std::string& field) { return Trim(field).empty(); });
}

// The header as fields, so that a spreadsheet may quote them, blanks and case aside.
bool IsHeader(const std::vector<std::string>& fields) {
  return std::equal(fields.begin(), fields.end(), kColumns.begin(), kColumns.end(),
                    [](const std::string& field, std::string_view column) {
                      const std::string name = Trim(field);
                      return std::equal(name.begin(), name.end(), column.begin(), column.end(),
                                        [](char a, char b) {
                                          return std::tolower(static_cast<unsigned char>(a)) == b;
                                        });
                    });
}

Plan CsvPlan(std::string_view text, const std::string& file) {
  PlanBuilder plan;
  bool header = false;
  const std::vector<std::string_view> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const DataPlace place{.file = file, .number = i + 1};
    const std::string where = PlaceName(place);
    const std::string_view line = lines[i];
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
      continue;
    }
    Parsed<std::vector<std::string>> fields = CsvFields(line);
    // A spreadsheet writes every row as wide as its widest, and a row it holds empty as ",,".
    while (fields.ok() && fields.value.size() > kColumns.size() &&
           Trim(fields.value.back()).empty()) {
      fields.value.pop_back();
    }
    if (fields.ok() && Blank(fields.value)) {
      continue;
    }
    if (!header) {
      if (!fields.ok() || !IsHeader(fields.value)) {
        const bool semicolons =
            fields.ok() && fields.value.size() == 1 && line.find(';') != line.npos;
        return Plan::Failure(
            where + ": " +
            Filled(semicolons ? Tr("the header %1 must come first, not %2; the fields are "
                                   "separated by commas")
                              : Tr("the header %1 must come first, not %2"),
                   {Quoted(kCsvHeader), Quoted(line)}));
      }
      header = true;
      continue;
    }
    if (!fields.ok()) {
      return Plan::Failure(where + ": " + fields.error);
    }
    if (fields.value.size() != kColumns.size()) {
      return Plan::Failure(where + ": " +
                           Filled(Tr("%1 fields, not the 3 of %2"),
                                  {std::to_string(fields.value.size()), Quoted(kCsvHeader)}));
    }
    if (const std::string why = plan.Add(fields.value[0], fields.value[1], fields.value[2], place);
        !why.empty()) {
      return Plan::Failure(where + ": " + why);
    }
  }
  return {plan.Take(), {}};
}

// Why an entry is not {"gateway": ..., "node": ..., "settings": ...}; empty when it is.
std::string EntryFault(const Json& row) {
  if (!row.is_object()) {
    return Tr("not {\"gateway\": HOST[:PORT], \"node\": N, \"settings\": SETTINGS}");
  }
  for (const auto& [key, value] : row.items()) {
    if (std::find(kColumns.begin(), kColumns.end(), key) == kColumns.end()) {
      return Filled(Tr("%1 is not a key of a plan's entry: gateway, node and settings"),
                    {Quoted(key)});
    }
  }
  for (const std::string_view column : kColumns) {
    if (!row.contains(column)) {
      return Filled(Tr("no %1"), {Quoted(column)});
    }
  }
  if (!row["gateway"].is_string()) {
    return Tr("\"gateway\" is not a text HOST[:PORT]");
  }
  if (!row["node"].is_number_unsigned()) {
    return Filled(Tr("\"node\" is not a number from %1 to %2"), {"0", std::to_string(kMaxNode)});
  }
  if (!row["settings"].is_string()) {
    return Tr("\"settings\" is not a text of SETTINGS words");
  }
  return {};
}

Plan JsonPlan(std::string_view text, const std::string& file) {
  const JsonText parsed = ParseJson(text);
  if (!parsed.ok()) {
    return Plan::Failure(
        PlaceName(DataPlace{.file = file, .number = LineNumberAt(text, parsed.error_at)}) + ": " +
        parsed.why);
  }
  // Windows PowerShell 5's ConvertTo-Json writes a list of one as that one object.
  const Json rows = parsed.value.is_object() ? Json::array({parsed.value}) : parsed.value;
  if (!rows.is_array()) {
    return Plan::Failure(DataFileName(file) + ": " + Tr("not a JSON list"));
  }
  PlanBuilder plan;
  for (size_t i = 0; i < rows.size(); ++i) {
    const DataPlace place{.file = file, .entry = true, .number = i + 1};
    const std::string where = PlaceName(place);
    const Json& row = rows[i];
    if (const std::string fault = EntryFault(row); !fault.empty()) {
      return Plan::Failure(where + ": " + fault);
    }
    if (const std::string why =
            plan.Add(row["gateway"].get<std::string>(), std::to_string(row["node"].get<uint64_t>()),
                     row["settings"].get<std::string>(), place);
        !why.empty()) {
      return Plan::Failure(where + ": " + why);
    }
  }
  return {plan.Take(), {}};
}

}  // namespace

Parsed<std::vector<GatewayWork>> ParsePlan(std::string_view text, const std::string& file) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  const bool json = first != std::string_view::npos && (text[first] == '[' || text[first] == '{');
  Plan plan = json ? JsonPlan(text, file) : CsvPlan(text, file);
  if (plan.ok() && plan.value.empty()) {
    return Plan::Failure(DataFileName(file) + ": " + Tr("no row to apply"));
  }
  return plan;
}

}  // namespace tickwell::cli
