#include "command_line/shown_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tickwell {
namespace {

// The length of the UTF-8 sequence at the start of text and its code point; 0 when the bytes
// there are not one (an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Utf8Sequence(std::string_view text, uint32_t& code) {
  const auto byte = [&text](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
    return 0;
  }
  return length;
}

// Characters that a terminal acts on or that cannot be seen.
bool Hidden(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xFEFF || code == 0x200E ||
         code == 0x200F || code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

std::string ByteEscape(uint8_t byte) {
  char text[16];
  std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
  return text;
}

std::string CharacterEscape(uint32_t code) {
  if (code == '\r' || code == '\n' || code == '\t') {
    return std::string(1, '\\') + (code == '\r' ? 'r' : code == '\n' ? 'n' : 't');
  }
  if (code < 0x80) {
    return ByteEscape(static_cast<uint8_t>(code));
  }
  char text[16];
  std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(code));
  return text;
}

}  // namespace

std::string ShownText(std::string_view text, size_t limit) {
  std::string shown;
  size_t characters = 0;
  while (!text.empty()) {
    uint32_t code = 0;
    const size_t length = Utf8Sequence(text, code);
    const bool escaped = length == 0 || Hidden(code);
    const std::string piece = length == 0 ? ByteEscape(static_cast<uint8_t>(text.front()))
                              : escaped   ? CharacterEscape(code)
                                          : std::string(text.substr(0, length));
    const size_t width = escaped ? piece.size() : 1;
    if (limit - characters < width) {
      shown.append("...");
      break;
    }
    shown.append(piece);
    characters += width;
    text.remove_prefix(std::max<size_t>(length, 1));
  }
  return shown;
}

}  // namespace tickwell
