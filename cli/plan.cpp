/*
 * Reads a site's plan, as CSV or as JSON, into work grouped by gateway. ParsePlan picks the reader
 * by the first character that is not white space. Each reader cuts the text into rows and hands
 * them as three texts to a PlanBuilder, so both forms are held to the same rules. The first bad
 * row ends the reading with an error, and none of the rows before it are handed on.
 */
#include "cli/plan.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "cli/csv.h"
#include "cli/data_file.h"
#include "cli/gateway_address.h"

namespace tickwell::cli {
namespace {

using Json = nlohmann::json;
using Plan = Parsed<std::vector<GatewayWork>>;

constexpr char kCsvHeader[] = "gateway,node,settings";

// The rows read so far, each gateway once and each of its nodes once.
class PlanBuilder {
 public:
  // An empty text, or why the row is refused.
  std::string Add(std::string_view gateway_text, std::string_view node_text,
                  std::string_view settings_text, const std::string& where) {
    const Parsed<LanEndpoint> gateway = ParseGatewayAddress(gateway_text);
    if (!gateway.ok()) {
      return "gateway " + gateway.error;
    }
    // Split at white space, so one field can hold several words: "DO1=on:10:20 DO2=off:5:5" gives
    // two. A field of blanks gives none and is refused.
    std::istringstream split{std::string(settings_text)};
    std::vector<std::string> words;
    for (std::string word; split >> word;) {
      words.push_back(word);
    }
    if (words.empty()) {
      return "no settings";
    }
    const Parsed<SettingsChange> settings = ParseSettingsWords(words);
    if (!settings.ok()) {
      return "settings " + settings.error;
    }
    const Parsed<int> node = NodeOf(node_text);
    if (!node.ok()) {
      return node.error;
    }
    const Endpoint endpoint = gateway.value;
    const std::string name = GatewayName(endpoint);
    // Gateway and node are remembered as a pair: node 1 may come under two gateways, but not twice
    // under one. A repeat is an error here and not just a note, since its two rows could ask for
    // different settings.
    if (!seen_.emplace(name, node.value).second) {
      return "node " + std::to_string(node.value) + " of " + name + " a second time";
    }
    // Searching the list keeps the gateways in the order they first come, and the rows of one
    // gateway need not stand together.
    auto found = std::find_if(work_.begin(), work_.end(), [&name](const GatewayWork& work) {
      return GatewayName(work.gateway) == name;
    });
    if (found == work_.end()) {
      work_.push_back({endpoint, {}});
      // push_back may have moved the elements, which leaves the old iterator invalid.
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
    // The length and the digits are tested before stoi runs, which would throw on "x" or on a
    // number too large for an int. "254" passes, "255" and "1000" fail, and "007" is taken as 7.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (value = std::stoi(std::string(text))) > 254) {
      return Parsed<int>::Failure("node " + Quoted(text) + " is not an address from 0 to 254");
    }
    return {value, {}};
  }

  std::vector<GatewayWork> work_;
  std::set<std::pair<std::string, int>> seen_;
};

Plan CsvPlan(std::string_view text, const std::string& file) {
  PlanBuilder plan;
  bool header = false;
  const std::vector<std::string_view> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines passed over are counted too, so the number is the one an editor shows.
    const std::string where = DataFileName(file) + " line " + std::to_string(i + 1);
    const std::string_view line = lines[i];
    // A # marks a comment only in the first column; behind a blank it is read as part of a header
    // or row.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
      continue;
    }
    if (!header) {
      if (line != kCsvHeader) {
        return Plan::Failure(where + ": the header " + Quoted(kCsvHeader) +
                             " must come first, not " + Quoted(line));
      }
      header = true;
      continue;
    }
    const Parsed<std::vector<std::string>> fields = CsvFields(line);
    if (!fields.ok()) {
      return Plan::Failure(where + ": " + fields.error);
    }
    if (fields.value.size() != 3) {
      return Plan::Failure(where + ": " + std::to_string(fields.value.size()) +
                           " fields, not the 3 of " + Quoted(kCsvHeader));
    }
    if (const std::string why = plan.Add(fields.value[0], fields.value[1], fields.value[2], where);
        !why.empty()) {
      return Plan::Failure(where + ": " + why);
    }
  }
  return {plan.Take(), {}};
}

Plan JsonPlan(std::string_view text, const std::string& file) {
  Json rows;
  try {
    rows = Json::parse(text);
  } catch (const Json::parse_error& error) {
    const size_t at = std::min<size_t>(error.byte, text.size());
    const auto line = std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n');
    return Plan::Failure(DataFileName(file) + " line " + std::to_string(line + 1) + ": not JSON");
  }
  if (!rows.is_array()) {
    return Plan::Failure(DataFileName(file) + ": not a JSON list");
  }
  PlanBuilder plan;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string where = DataFileName(file) + " entry " + std::to_string(i + 1);
    const Json& row = rows[i];
    // Three members with all three names present leave no room for an unknown one. The contains
    // tests must come first, as operator[] on a const object needs the key to exist. Negative and
    // fractional nodes fail is_number_unsigned.
    if (!row.is_object() || row.size() != 3 || !row.contains("gateway") || !row.contains("node") ||
        !row.contains("settings") || !row["gateway"].is_string() ||
        !row["node"].is_number_unsigned() || !row["settings"].is_string()) {
      return Plan::Failure(where + ": not {\"gateway\": HOST[:PORT], \"node\": N, " +
                           "\"settings\": SETTINGS}");
    }
    if (const std::string why =
            plan.Add(row["gateway"].get<std::string>(), std::to_string(row["node"].get<uint64_t>()),
                     row["settings"].get<std::string>(), where);
        !why.empty()) {
      return Plan::Failure(where + ": " + why);
    }
  }
  return {plan.Take(), {}};
}

}  // namespace

Parsed<std::vector<GatewayWork>> ParsePlan(std::string_view text, const std::string& file) {
  // A blank text has no first character, takes the CSV way, yields no rows and is refused below.
  const size_t first = text.find_first_not_of(" \t\r\n");
  Plan plan = first != std::string_view::npos && text[first] == '[' ? JsonPlan(text, file)
                                                                    : CsvPlan(text, file);
  if (plan.ok() && plan.value.empty()) {
    return Plan::Failure(DataFileName(file) + ": no row to apply");
  }
  return plan;
}

}  // namespace tickwell::cli
