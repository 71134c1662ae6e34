/*
 * Checks an integer option with bounds, built by AddCount on a CLI11 app and parsed by
 * ParseArguments. The bounds 2 and 254 are themselves accepted, while 1 and 255 are refused.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "command_line/command_line.h"

namespace tickwell {
namespace {

TEST(CountOption, TakesAnIntegerWithinItsBoundsOnly) {
  const struct {
    std::vector<std::string> args;
    bool runs;
    int count;
  } cases[] = {
      {{}, true, 7},
      {{"--count", "2"}, true, 2},
      {{"--count", "254"}, true, 254},
      {{"--count=3"}, true, 3},
      {{"--count", "1"}, false, 0},
      {{"--count", "255"}, false, 0},
      {{"--count", "x"}, false, 0},
      {{"--count", "2.5"}, false, 0},
      {{"--count"}, false, 0},
  };
  for (const auto& c : cases) {
    // back() on an empty vector is undefined, and the first row has no arguments.
    const std::string shown = c.args.empty() ? "(none)" : c.args.back();
    // A new app for each row, since CLI11 refuses to add the same option name twice.
    CLI::App app("", "test");
    CommandLine<int> parsed;
    // The default, which has to survive when the option is absent.
    parsed.options = 7;
    AddCount(app, "--count", parsed.options, "a count", 2, 254);
    EXPECT_EQ(ParseArguments(app, c.args, parsed), c.runs) << shown;
    EXPECT_EQ(parsed.run, c.runs) << shown;
    if (c.runs) {
      EXPECT_EQ(parsed.options, c.count) << shown;
    } else {
      EXPECT_EQ(parsed.exit_status, kExitUsage) << shown;
    }
  }
}

TEST(CountOption, HelpNamesItsValueAndBounds) {
  CLI::App app("", "test");
  int count = 0;
  AddCount(app, "--count", count, "a count", 2, 254);
  EXPECT_NE(app.help().find("--count N:INT in [2 - 254]"), std::string::npos) << app.help();
}

}  // namespace
}  // namespace tickwell
