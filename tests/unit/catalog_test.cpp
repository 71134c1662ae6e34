#include "messages/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "messages/catalogs.h"
#include "messages/translate.h"

namespace tickwell {
namespace {

std::set<std::string> Placeholders(std::string_view text) {
  std::set<std::string> found;
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
      found.insert(std::string(text.substr(at, 2)));
    }
  }
  return found;
}

TEST(Catalog, EveryJapaneseEntryKeepsItsPlaceholders) {
  const std::optional<Catalog> japanese = Catalog::FromMo(JapaneseCatalogBytes());
  ASSERT_TRUE(japanese.has_value());
  ASSERT_FALSE(japanese->entries().empty());
  for (const auto& [english, translated] : japanese->entries()) {
    EXPECT_EQ(Placeholders(english), Placeholders(translated)) << english;
  }
}

// The .mo words in the other byte order, as a machine of that order writes the file.
std::string Swapped(std::string_view mo) {
  std::string swapped(mo);
  const auto word = [&mo](size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
      value = (value << 8) | static_cast<unsigned char>(mo[at + static_cast<size_t>(k)]);
    }
    return value;
  };
  const size_t tables_end = word(16) + size_t{word(8)} * 8;
  for (size_t at = 0; at + 4 <= tables_end; at += 4) {
    std::reverse(swapped.begin() + static_cast<ptrdiff_t>(at),
                 swapped.begin() + static_cast<ptrdiff_t>(at + 4));
  }
  return swapped;
}

TEST(Catalog, ReadsEitherByteOrderAndRefusesBytesThatAreNoWholeFile) {
  const std::string_view mo = JapaneseCatalogBytes();
  const std::string swapped = Swapped(mo);
  const std::optional<Catalog> little = Catalog::FromMo(mo);
  const std::optional<Catalog> big = Catalog::FromMo(swapped);
  ASSERT_TRUE(little && big);
  EXPECT_EQ(little->entries(), big->entries());
  EXPECT_EQ(little->Find("failed: %1"), "失敗: %1");
  EXPECT_EQ(little->Find("no such message"), std::nullopt);
  EXPECT_EQ(little->Find(""), std::nullopt);  // the header, no message

  // Each text is read to its length: the last one's terminating NUL may be missing. A catalog
  // of no entries is its header's five words alone.
  EXPECT_EQ(Catalog::FromMo(mo.substr(0, mo.size() - 1))->entries(), little->entries());
  const std::string empty("\xde\x12\x04\x95\0\0\0\0\0\0\0\0\x14\0\0\0\x14\0\0\0", 20);
  ASSERT_TRUE(Catalog::FromMo(empty).has_value());
  EXPECT_TRUE(Catalog::FromMo(empty)->entries().empty());

  std::string wrong_magic(mo);
  wrong_magic[0] = 'x';
  for (const std::string_view bytes :
       {std::string_view(), mo.substr(0, 3), mo.substr(0, 20), mo.substr(0, mo.size() / 2),
        std::string_view(wrong_magic)}) {
    EXPECT_FALSE(Catalog::FromMo(bytes).has_value()) << bytes.size();
  }
}

TEST(Translate, TheCatalogInUseUnlessEnglishIsAsked) {
  const std::optional<Catalog> japanese = Catalog::FromMo(JapaneseCatalogBytes());
  ASSERT_TRUE(japanese);
  EXPECT_EQ(Tr("failed: %1"), "failed: %1");
  UseCatalog(&*japanese);
  EXPECT_EQ(Tr("failed: %1"), "失敗: %1");
  EXPECT_EQ(Tr("no such message"), "no such message");
  {
    const EnglishOnly english;
    { const EnglishOnly again; }
    EXPECT_EQ(Tr("failed: %1"), "failed: %1");
  }
  EXPECT_EQ(Tr("failed: %1"), "失敗: %1");
  UseCatalog(nullptr);
  EXPECT_EQ(Tr("failed: %1"), "failed: %1");
}

TEST(Translate, FilledPutsEachValueAtItsNumber) {
  const struct {
    const char* text;
    std::string filled;
  } cases[] = {
      {"%1 and %2", "a and b"}, {"%2の%1", "bのa"},
      {"%1%1", "aa"},           {"%3 stays, as does 100% and %", "%3 stays, as does 100% and %"},
      {"%0 %9", "%0 %9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Filled(c.text, {"a", "b"}), c.filled) << c.text;
  }
}

}  // namespace
}  // namespace tickwell
