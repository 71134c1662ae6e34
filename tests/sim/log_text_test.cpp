// How the bytes of a frame appear in the simulator's log.
#include "sim/log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tickwell::sim {
namespace {

TEST(LogText, EachByteCanBeReadBackFromTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"01MD\xC8", "01MD"},  // the final end byte is left out
      {"01OI \xC8", "01OI\\x20"},
      {std::string("01\x00\x7F", 4), "01\\x00\\x7F"},
      {"01ok\xC8\xC8", "01ok\\xC8"},
      {"01ok\\xC8\xC8", "01ok\\x5CxC8"},  // the text "\xC8" is not that byte
  };
  for (const auto& [bytes, line] : cases) {
    EXPECT_EQ(LogText(bytes), line) << line;
  }
}

}  // namespace
}  // namespace tickwell::sim
