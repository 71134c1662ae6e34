#include "messages/catalog.h"

#include <cstdint>

namespace tickwell {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;

uint32_t Swapped(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

// The file's words in either byte order, each read only within the bytes.
class MoReader {
 public:
  explicit MoReader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<uint32_t> Word(uint64_t offset) const {
    if (offset + 4 > bytes_.size()) {
      return std::nullopt;
    }
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
      value = (value << 8) | static_cast<unsigned char>(bytes_[offset + static_cast<uint64_t>(k)]);
    }
    return swapped_ ? Swapped(value) : value;
  }
  void SetSwapped(bool swapped) { swapped_ = swapped; }

  // The text that table entry index describes: its length, then its offset.
  std::optional<std::string_view> Text(uint32_t table, uint32_t index) const {
    const uint64_t entry = table + uint64_t{index} * 8;
    const std::optional<uint32_t> length = Word(entry);
    const std::optional<uint32_t> offset = Word(entry + 4);
    if (!length || !offset || uint64_t{*offset} + *length > bytes_.size()) {
      return std::nullopt;
    }
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_ = false;
};

}  // namespace

std::optional<Catalog> Catalog::FromMo(std::string_view bytes) {
  MoReader reader(bytes);
  const std::optional<uint32_t> magic = reader.Word(0);
  if (!magic || (*magic != kMagic && *magic != kSwappedMagic)) {
    return std::nullopt;
  }
  reader.SetSwapped(*magic == kSwappedMagic);
  const std::optional<uint32_t> count = reader.Word(8);
  const std::optional<uint32_t> originals = reader.Word(12);
  const std::optional<uint32_t> translations = reader.Word(16);
  if (!count || !originals || !translations) {
    return std::nullopt;
  }
  Catalog catalog;
  for (uint32_t k = 0; k < *count; ++k) {
    const std::optional<std::string_view> english = reader.Text(*originals, k);
    const std::optional<std::string_view> translated = reader.Text(*translations, k);
    if (!english || !translated) {
      return std::nullopt;
    }
    // The header's entry has the empty text; msgfmt leaves untranslated entries out.
    if (!english->empty()) {
      catalog.entries_.emplace(*english, *translated);
    }
  }
  return catalog;
}

std::optional<std::string_view> Catalog::Find(std::string_view english) const {
  const auto found = entries_.find(english);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace tickwell
