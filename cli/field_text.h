#pragma once

#include <cstddef>
#include <string_view>

namespace tickwell::cli {

// Where text's first control character (a byte below 0x20, or DEL) that is not one of allowed
// lies; npos when there is none. A file or an argument may hold one where no field should: a
// ^Z that ended a DOS file, the zero byte of a JSON "\u0000".
size_t ControlCharacterAt(std::string_view text, std::string_view allowed = {});

}  // namespace tickwell::cli
