/*
 * Parses integers strictly: from_chars takes no leading space or plus sign, and a value beyond
 * int64_t yields nothing.
 */
#include "cli/decimal.h"

#include <charconv>

namespace tickwell::cli {

std::optional<int64_t> WholeDecimal(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // A result.ptr short of end means characters were left over, as in "12x".
  if (text.empty() || result.ec != std::errc() || result.ptr != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tickwell::cli
