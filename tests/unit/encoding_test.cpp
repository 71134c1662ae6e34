/*
 * Checks the two ways numbers travel in the protocol: as pairs of hexadecimal digits and as single
 * characters offset by 32.
 */
#include "protocol/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/commands.h"

namespace tickwell {
namespace {

// Leading white space and a sign are taken, and reading stops at the first character that is no
// digit: "1z" gives 1 and "zz" gives 0. The result is signed, as "-1" shows.
TEST(DecodeHexPair, ReadsTwoCharactersAsStrtolWould) {
  const struct {
    const char* digits;
    int value;
  } cases[] = {
      {"0a", 10}, {"FF", 255}, {"fF", 255}, {"00", 0}, {" 7", 7}, {"7 ", 7},  {"-1", -1},
      {"+f", 15}, {"  ", 0},   {"zz", 0},   {"1z", 1}, {"0x", 0}, {"\t3", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeHexPair(reinterpret_cast<const uint8_t*>(c.digits)), c.value) << c.digits;
  }
}

// The enable bits are split into the low four and the rest: 0b11111 gives 15 and 1, sent as 47 "/"
// and 33 "!".
TEST(Commands, TextsAndArgumentBytes) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {command::AskModel(), "MD"},
      {command::AskRunning(), "OJ"},
      {command::AskEnableBits(), "OH"},
      {command::AskTimes(0), "OI "},
      {command::AskTimes(4), "OI$"},
      {command::SetEnableBits(0b00101), "OC% "},  // DO1 and DO3
      {command::SetEnableBits(0b10000), "OC !"},  // DO5 alone
      {command::SetEnableBits(0), "OC  "},
      {command::SetEnableBits(0b11111), "OC/!"},
      {command::SetTimes(2, 10, 255), "OT\"0AFF"},
      {command::SetTimes(0, 1, 1), "OT 0101"},
      {command::SetRunning(true), "OL("},
      {command::SetRunning(false), "OL "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace
}  // namespace tickwell
