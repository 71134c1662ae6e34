#include "operator_input/text_rules.h"

#include <limits>

#include "operator_input/node_address.h"

namespace tickwell {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr size_t kNumberFieldBytes = 3;

struct SignedDigits {
  bool negative;
  uint64_t magnitude;  // saturated
};

SignedDigits ParseDigits(std::string_view text) {
  size_t at = text.find_first_not_of(kWhiteSpace);
  if (at == std::string_view::npos) {
    return {false, 0};
  }
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') {
    negative = text[at] == '-';
    ++at;
  }
  return {negative, LeadingDecimalValue(text.substr(at))};
}

}  // namespace

std::string Trim(std::string_view text) {
  const size_t last = text.find_last_not_of(kWhiteSpace);
  if (last == std::string_view::npos) {
    return {};
  }
  text = text.substr(0, last + 1);
  return std::string(text.substr(text.find_first_not_of(kWhiteSpace)));
}

uint64_t LeadingDecimalValue(std::string_view text) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (size_t at = 0; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const auto digit = static_cast<uint64_t>(text[at] - '0');
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

int64_t ParseSignedDecimal(std::string_view text) {
  const SignedDigits parsed = ParseDigits(text);
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (parsed.negative) {
    return parsed.magnitude > kMax ? std::numeric_limits<int64_t>::min()
                                   : -static_cast<int64_t>(parsed.magnitude);
  }
  return parsed.magnitude > kMax ? std::numeric_limits<int64_t>::max()
                                 : static_cast<int64_t>(parsed.magnitude);
}

uint32_t ParseNumberText(std::string_view text) {
  const std::string trimmed = Trim(text);
  const SignedDigits parsed = ParseDigits(std::string_view(trimmed).substr(0, kNumberFieldBytes));
  const auto value = static_cast<uint32_t>(parsed.magnitude);  // at most three digits
  return parsed.negative ? 0u - value : value;
}

std::optional<int> ParseNodeText(std::string_view text) {
  const std::string trimmed = Trim(text);
  const int64_t node = ParseSignedDecimal(trimmed);
  if (trimmed.empty() || !NodeInRange(node)) {
    return std::nullopt;
  }
  return static_cast<int>(node);
}

}  // namespace tickwell
