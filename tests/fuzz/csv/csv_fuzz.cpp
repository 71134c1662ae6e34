// The CSV fields of arbitrary bytes, both ways: a line that is read writes back as a line that
// reads the same fields, and any fields (the input's parts between zero bytes) written as a
// line read back as themselves; a refusal is one line; never an exception.
#include <string_view>

#include "cli/csv.h"
#include "tests/fuzz/cli_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cli::Parsed<std::vector<std::string>> fields = cli::CsvFields(text);
  if (fields.ok()) {
    Check(!fields.value.empty(), "a line holds a field");
    const cli::Parsed<std::vector<std::string>> again =
        cli::CsvFields(cli::CsvJoined(fields.value));
    Check(again.ok() && again.value == fields.value, "fields read write back as the same");
  } else {
    CheckLine(fields.error, "");
  }
  const std::vector<std::string> given = ZeroSeparated(text);
  if (!given.empty()) {
    const cli::Parsed<std::vector<std::string>> read = cli::CsvFields(cli::CsvJoined(given));
    Check(read.ok() && read.value == given, "fields written read back as themselves");
  }
  return 0;
}
