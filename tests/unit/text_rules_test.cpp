#include "ui/text_rules.h"

#include <gtest/gtest.h>

#include "ui/version_text.h"

namespace tickwell {
namespace {

TEST(Trim, EveryWhiteSpaceAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("x"), "x");
}

TEST(ParseSignedDecimal, SignDigitsAndTheFirstOtherCharacter) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {{"12", 12},
               {"12a", 12},
               {"x", 0},
               {"", 0},
               {"-1", -1},
               {"+7", 7},
               {"- 1", 0},
               {"007", 7},
               {" 5", 5},
               {"99999999999999999999999", INT64_MAX},
               {"-99999999999999999999999", INT64_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSignedDecimal(c.text), c.value) << c.text;
  }
}

TEST(ParseNumberText, TrimmedCutToThreeBytesUnsigned) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"", 0},          {" 7 ", 7}, {"255", 255}, {"256", 256}, {"1000", 100}, {"-1", 4294967295u},
      {"  12345", 123}, {"+5", 5},  {"abc", 0},   {"1a", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumberText(c.text), c.value) << c.text;
  }
}

TEST(FormatVersionText, NumbersFollowThePointWithoutSeparators) {
  const struct {
    VersionNumbers version;
    const char* text;
  } cases[] = {{{1, 0, 0, 0}, "Version 1.00"},
               {{1, 2, 3, 0}, "Version 1.23"},
               {{1, 2, 3, 4}, "Version 1.234"},
               {{1, 10, 0, 0}, "Version 1.100"},
               {{0, 0, 0, 0}, "Version 0.00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatVersionText(c.version), c.text);
  }
}

}  // namespace
}  // namespace tickwell
