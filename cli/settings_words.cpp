#include "cli/settings_words.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "cli/decimal.h"
#include "messages/translate.h"
#include "protocol/node_workflow.h"

namespace tickwell::cli {
namespace {

constexpr const char* kWordForm = Marked("not DOn=on:ON:OFF or DOn=off:ON:OFF with n from 1 to 5");

// Each argument's words: a quoted "DO1=on:10:20 DO3=off:5:5" is two, as they are written in
// --help.
std::vector<std::string> Words(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    // Starts afresh for each argument, so a word never runs across two of them.
    bool in_word = false;
    for (const char c : argument) {
      // Without the cast a negative char, as in non-ASCII text, would be undefined behaviour for
      // isspace.
      if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        in_word = false;
        continue;
      }
      if (!in_word) {
        words.emplace_back();
        in_word = true;
      }
      words.back().push_back(c);
    }
  }
  return words;
}

}  // namespace

Parsed<SettingsChange> ParseSettingsWords(const std::vector<std::string>& arguments) {
  SettingsChange change;
  const std::vector<std::string> words = Words(arguments);
  if (words.empty()) {
    return Parsed<SettingsChange>::Failure(Tr("no word given: DOn=on:ON:OFF or DOn=off:ON:OFF"));
  }
  for (const std::string& word : words) {
    const auto refuse = [&word](const std::string& why) {
      return Parsed<SettingsChange>::Failure(Quoted(word) + ": " + why);
    };
    std::string lower = word;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string_view text = lower;
    const size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    if (equals == std::string_view::npos || name.size() != 3 || name.substr(0, 2) != "do" ||
        name[2] < '1' || name[2] >= '1' + kMaxOutputs) {
      return refuse(Tr(kWordForm));
    }
    const std::string_view value = text.substr(equals + 1);
    const size_t first = value.find(':');
    const size_t second = first == std::string_view::npos ? first : value.find(':', first + 1);
    if (second == std::string_view::npos) {
      return refuse(Tr(kWordForm));
    }
    const std::string_view state = value.substr(0, first);
    // A number out of range is refused apart, with the dialog's text.
    const std::optional<int64_t> on_time =
        WholeDecimal(value.substr(first + 1, second - first - 1));
    const std::optional<int64_t> off_time = WholeDecimal(value.substr(second + 1));
    if ((state != "on" && state != "off") || !on_time || !off_time) {
      return refuse(Tr(kWordForm));
    }
    if (!workflow::TimeInRange(*on_time) || !workflow::TimeInRange(*off_time)) {
      return refuse(workflow::kTimeRangeText);
    }
    const int channel = name[2] - '1';
    if (change[channel]) {
      return refuse(Filled(Tr("DO%1 is named a second time"), {std::to_string(channel + 1)}));
    }
    change[channel] =
        OutputSetting{state == "on", static_cast<int>(*on_time), static_cast<int>(*off_time)};
  }
  return {change, {}};
}

// The channel counts from 0, so 2 is written as DO3, the reverse of the parser's name[2] - '1'.
std::string SettingWord(int channel, const OutputSetting& setting) {
  return "DO" + std::to_string(channel + 1) + "=" + (setting.enabled ? "on" : "off") + ":" +
         std::to_string(setting.on_time) + ":" + std::to_string(setting.off_time);
}

}  // namespace tickwell::cli
