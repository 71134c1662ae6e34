#include "operator_input/com_port.h"

#include <algorithm>
#include <limits>

#include "operator_input/text_rules.h"

namespace tickwell {

std::string ComPortDevice(std::string_view number) {
  const uint64_t value =
      std::min<uint64_t>(LeadingDecimalValue(number), std::numeric_limits<int>::max());
  return "\\\\.\\COM" + std::to_string(value);
}

std::optional<std::string> DesignatedComPort(std::string_view friendly_name) {
  constexpr std::string_view kOpening = "(COM";
  const size_t start = friendly_name.find(kOpening);
  if (start == std::string_view::npos) {
    return std::nullopt;
  }
  const size_t from = start + kOpening.size();
  const size_t close = friendly_name.find(')', from);
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view inside = friendly_name.substr(from, close - from);
  if (!inside.empty() && (inside[0] < '0' || inside[0] > '9')) {
    return std::nullopt;
  }
  return ComPortDevice(inside);
}

}  // namespace tickwell
