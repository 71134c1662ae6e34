// SETTINGS words from arbitrary bytes, the input's parts between zero bytes the arguments:
// what is taken has times from 1 to 255 and writes back as words that read the same; a refusal
// is one line; never an exception.
#include <string_view>

#include "cli/settings_words.h"
#include "tests/fuzz/cli_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const cli::Parsed<cli::SettingsChange> parsed = cli::ParseSettingsWords(
      ZeroSeparated(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!parsed.ok()) {
    CheckLine(parsed.error, "");
    return 0;
  }
  CheckSettings(parsed.value);
  std::vector<std::string> words;
  for (size_t k = 0; k < parsed.value.size(); ++k) {
    if (parsed.value[k]) {
      words.push_back(cli::SettingWord(static_cast<int>(k), *parsed.value[k]));
    }
  }
  Check(!words.empty(), "taken words name an output");
  const cli::Parsed<cli::SettingsChange> again = cli::ParseSettingsWords(words);
  Check(again.ok() && again.value == parsed.value, "the words written read back the same");
  return 0;
}
