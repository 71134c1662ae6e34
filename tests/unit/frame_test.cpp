/*
 * Checks both directions of a frame: building its bytes from a node and a command, and showing
 * them as readable text.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "link/frame_text.h"

namespace tickwell {
namespace {

TEST(Frame, AddressCommandAndEndByte) {
  const struct {
    int node;
    const char* command;
    std::string frame;
  } cases[] = {
      {0, "MD", "00MD\xC8"},
      {10, "OI ", "0AOI \xC8"},
      {254, "OT\"0AFF", "FEOT\"0AFF\xC8"},
  };
  for (const auto& c : cases) {
    // The end byte is appended first and the address put in front, as two upper-case digits: node
    // 10 gives "0A".
    EXPECT_EQ(AddressedFrame(c.node, WithFrameEnd(c.command)), c.frame) << c.node;
  }
  EXPECT_EQ(EncodeHexPair(1), "01");
  EXPECT_EQ(EncodeHexPair(255), "FF");
}

// Bytes outside the visible range become \x and two digits, and so does a space. The backslash is
// escaped as well, as \x5C, so a literal "\xC8" in a frame reads differently from the byte.
// with_hex adds the bytes in brackets after the text.
TEST(FrameText, EveryByteCanBeReadBack) {
  const struct {
    std::string frame;
    FrameTextOptions options;
    std::string text;
  } cases[] = {
      {"05OI!0A0A\xC8", {}, "05OI!0A0A\\xC8"},
      {"05oi 0A0A\xC8", {.final_end_byte_left_out = true}, "05oi\\x200A0A"},
      {"~\\\x7F\x1F", {}, "~\\x5C\\x7F\\x1F"},
      // The text "\xC8" is not that byte.
      {"01ok\\xC8\xC8", {.final_end_byte_left_out = true}, "01ok\\x5CxC8"},
      // Only a final end byte is left out, and only one.
      {"01\xC8zz", {.final_end_byte_left_out = true}, "01\\xC8zz"},
      {"\xC8\xC8", {.final_end_byte_left_out = true}, "\\xC8"},
      {"", {.final_end_byte_left_out = true}, ""},
      {"02MD\xC8", {.with_hex = true}, "02MD\\xC8  [30 32 4D 44 C8]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FrameText(c.frame, c.options), c.text) << c.text;
  }
}

}  // namespace
}  // namespace tickwell
