#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/parsed.h"
#include "protocol/node_mirror.h"

namespace tickwell::cli {

// One output as the command line names it: enabled or not, ON and OFF time in units of 100 ms.
struct OutputSetting {
  bool enabled = false;
  int on_time = 0;
  int off_time = 0;

  bool operator==(const OutputSetting&) const = default;
};

// Per output DO1 to DO5, what to write; nothing keeps what the node has.
using SettingsChange = std::array<std::optional<OutputSetting>, kMaxOutputs>;

// Words such as "DO1=on:10:20" and "DO3=off:5:5", in any case, each output at most once; an
// argument may hold several words between blanks.
Parsed<SettingsChange> ParseSettingsWords(const std::vector<std::string>& arguments);

// "DO1=on:10:20", as the words are written.
std::string SettingWord(int channel, const OutputSetting& setting);

}  // namespace tickwell::cli
