#pragma once

#include <cstddef>
#include <string_view>

namespace tickwell {

// The columns a terminal gives UTF-8 text: two for a wide character (CJK, fullwidth forms), none
// for a combining mark, one for any other character and for each byte that is not UTF-8.
size_t DisplayWidth(std::string_view text);

}  // namespace tickwell
