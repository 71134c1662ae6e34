#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tickwell::cli {

// UTF-16 bytes, little- or big-endian, as UTF-8 text; nothing when they are not UTF-16 (an odd
// count of bytes, a surrogate without its pair). Windows PowerShell 5 saves text so.
std::optional<std::string> Utf8FromUtf16(std::string_view bytes, bool big_endian);

}  // namespace tickwell::cli
