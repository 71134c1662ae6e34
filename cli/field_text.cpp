#include "cli/field_text.h"

#include <algorithm>

namespace tickwell::cli {

size_t ControlCharacterAt(std::string_view text, std::string_view allowed) {
  const auto found = std::find_if(text.begin(), text.end(), [allowed](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 || byte == 0x7F) && allowed.find(c) == std::string_view::npos;
  });
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

}  // namespace tickwell::cli
