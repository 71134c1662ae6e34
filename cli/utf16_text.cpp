#include "cli/utf16_text.h"

#include <cstdint>

namespace tickwell::cli {
namespace {

void AppendUtf8(uint32_t code, std::string& text) {
  const auto put = [&text](uint32_t byte) { text.push_back(static_cast<char>(byte)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::optional<std::string> Utf8FromUtf16(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  const auto unit = [&bytes, big_endian](size_t k) {
    const auto high = static_cast<uint8_t>(bytes[2 * k + (big_endian ? 0 : 1)]);
    const auto low = static_cast<uint8_t>(bytes[2 * k + (big_endian ? 1 : 0)]);
    return static_cast<uint32_t>(high << 8 | low);
  };
  std::string text;
  const size_t units = bytes.size() / 2;
  for (size_t k = 0; k < units; ++k) {
    uint32_t code = unit(k);
    if (code >= 0xDC00 && code <= 0xDFFF) {
      return std::nullopt;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (k + 1 == units || unit(k + 1) < 0xDC00 || unit(k + 1) > 0xDFFF) {
        return std::nullopt;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
      ++k;
    }
    AppendUtf8(code, text);
  }
  return text;
}

}  // namespace tickwell::cli
