// The operator text rules on arbitrary bytes: Trim, the signed and the time-field numbers and
// the node check, each against the C library's reading of the same text.
#include <cstdlib>
#include <string>
#include <string_view>

#include "operator_input/text_rules.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr size_t kNumberFieldBytes = 3;

bool OnlyWhiteSpace(std::string_view text) {
  return text.find_first_not_of(kWhiteSpace) == std::string_view::npos;
}

// The C library stops at the first zero byte, as the rules stop at the first non-digit.
long long StrToLl(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);
}

void CheckTrim(std::string_view text) {
  const std::string trimmed = Trim(text);
  const size_t at = text.find(trimmed);
  Check(at != std::string_view::npos, "Trim gives a part of its text");
  Check(OnlyWhiteSpace(text.substr(0, at)) && OnlyWhiteSpace(text.substr(at + trimmed.size())),
        "Trim takes only white space away");
  Check(trimmed.empty() == OnlyWhiteSpace(text), "Trim leaves every text with more than white");
  Check(trimmed.empty() || (kWhiteSpace.find(trimmed.front()) == std::string_view::npos &&
                            kWhiteSpace.find(trimmed.back()) == std::string_view::npos),
        "Trim leaves no white space at either end");
}

void CheckNumbers(std::string_view text) {
  const std::string copy(text);
  Check(ParseSignedDecimal(text) == StrToLl(copy), "ParseSignedDecimal reads as strtoll does");

  const std::string field = Trim(text).substr(0, kNumberFieldBytes);
  Check(ParseNumberText(text) == static_cast<uint32_t>(StrToLl(field)),
        "ParseNumberText reads the trimmed first three bytes, modulo 2^32");

  const std::string trimmed = Trim(text);
  const long long node = StrToLl(trimmed);
  const bool valid = !trimmed.empty() && node >= 0 && node <= 254;
  const std::optional<int> parsed = ParseNodeText(text);
  Check(parsed.has_value() == valid && (!valid || *parsed == node),
        "a node text is taken exactly when it reads as 0 to 254");
}

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tickwell::fuzz::CheckTrim(text);
  tickwell::fuzz::CheckNumbers(text);
  return 0;
}
