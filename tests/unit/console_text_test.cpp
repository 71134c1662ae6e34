// A file or a pipe takes the programs' UTF-8 texts as they are; a console, which Wine's
// headless prefix cannot make, takes them as UTF-16.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tickwell {
namespace {

TEST(ConsoleText, AFileTakesTheBytesAsTheyAre) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string text = "通信エラー : 2\n";
  EXPECT_EQ(WriteText(file, text), 0);
  std::rewind(file);
  std::string back(64, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), file));
  EXPECT_EQ(back, text);
  std::fclose(file);
}

}  // namespace
}  // namespace tickwell
