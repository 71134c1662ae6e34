#include "messages/display_width.h"

#include <gtest/gtest.h>

namespace tickwell {
namespace {

TEST(DisplayWidth, WideCharactersTakeTwoColumnsAndMarksNone) {
  const struct {
    const char* text;
    size_t width;
  } cases[] = {
      {"", 0},
      {"GATEWAY", 7},
      {"ゲートウェイ", 12},             // katakana and the long vowel mark
      {"機種 ID", 7},                   // kanji beside ASCII
      {"、", 2},                        // the ideographic comma
      {"ＡＢ", 4},                      // fullwidth forms
      {"ｱｲ", 2},                        // halfwidth katakana
      {"e\xCC\x81", 1},                 // e and a combining acute accent
      {"\xE3\x82\xAB\xE3\x82\x99", 2},  // カ and a combining voiced mark
      {"한", 2},                        // hangul
      {"a\xFF\x62", 3},                 // a byte that starts no UTF-8 sequence, between a and b
      {"\xE3\x82", 2},                  // a sequence cut short, byte by byte
      {"\xE3\x61\x62", 3},              // a lead byte without its continuation, before a and b
      {"\xF0\x9F\x98\x80", 2},          // an emoji beyond the basic plane
      {"\xF0\xA0\x80\x8B", 2},          // an ideograph beyond the basic plane
      {"\xF4\x80\x80\x80", 1},          // the last plane's first character, one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
  }
}

}  // namespace
}  // namespace tickwell
