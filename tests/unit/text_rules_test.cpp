#include "operator_input/text_rules.h"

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

// White space before the sign is skipped, as in " 5", but not after it: "- 1" has no digit
// directly behind the sign and gives 0.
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
               {"9223372036854775807", INT64_MAX},
               {"9223372036854775808", INT64_MAX},
               {"-9223372036854775808", INT64_MIN},
               {"-9223372036854775809", INT64_MIN},
               // Past the unsigned 64-bit range, where a wrapping sum would come back small.
               {"18446744073709551616", INT64_MAX},
               {"1844674407370955161712", INT64_MAX},
               {"-18446744073709551617", INT64_MIN},
               {"99999999999999999999999", INT64_MAX},
               {"-99999999999999999999999", INT64_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSignedDecimal(c.text), c.value) << c.text;
  }
}

TEST(LeadingDecimalValue, DigitsAtTheStartSaturating) {
  const struct {
    const char* text;
    uint64_t value;
  } cases[] = {{"", 0},
               {"x1", 0},
               {"12a", 12},
               {"18446744073709551615", UINT64_MAX},
               {"18446744073709551616", UINT64_MAX},
               {"1844674407370955161712", UINT64_MAX}};
  for (const auto& c : cases) {
    EXPECT_EQ(LeadingDecimalValue(c.text), c.value) << c.text;
  }
}

// Text that is empty after trimming gives no node, while text without digits, such as "x", gives
// node 0. The optional keeps these two results apart.
TEST(ParseNodeText, TrimmedSignedNumberFrom0To254) {
  const struct {
    const char* text;
    std::optional<int> node;
  } cases[] = {{" 12", 12},
               {"12a", 12},
               {"x", 0},
               {"+0", 0},
               {"254", 254},
               {"255", std::nullopt},
               {"-1", std::nullopt},
               {"", std::nullopt},
               {" \t", std::nullopt},
               // Each is 1 once cut to 32 or 64 bits.
               {"4294967297", std::nullopt},
               {"-4294967295", std::nullopt},
               {"18446744073709551617", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNodeText(c.text), c.node) << c.text;
  }
}

// Trimming comes before the cut: "  12345" becomes "12345", then "123". Cutting first would leave
// only the digit 1. A negative number wraps to 32 bits, so "-1" gives 4294967295.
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

// A fourth number of 0 is left out, but a third one is kept: {1, 2, 3, 0} gives 1.23 and {1, 10,
// 0, 0} gives 1.100.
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
