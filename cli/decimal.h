#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tickwell::cli {

// The whole text as a decimal number with an optional minus sign; nothing for any other text.
std::optional<int64_t> WholeDecimal(std::string_view text);

}  // namespace tickwell::cli
