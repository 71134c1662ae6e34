#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tickwell {
namespace {

TEST(CommandLine, PortsAreNamedAsTheSystemNamesItsOwn) {
  const CommandLine parsed = ParseCommandLine(
      {"--port", "/dev/pts/3=Simulated USB gateway", "--port=/dev/ttyX", "--port", "/dev/a=b=c"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.help);
  ASSERT_EQ(parsed.ports.size(), 3u);
  EXPECT_EQ(parsed.ports[0].friendly_name, "Simulated USB gateway (/dev/pts/3)");
  EXPECT_EQ(parsed.ports[0].description, "Simulated USB gateway");
  EXPECT_EQ(parsed.ports[0].device, "/dev/pts/3");
  EXPECT_EQ(parsed.ports[1].friendly_name, "Serial port (/dev/ttyX)");
  EXPECT_EQ(parsed.ports[1].device, "/dev/ttyX");
  EXPECT_EQ(parsed.ports[2].friendly_name, "b=c (/dev/a)");
}

TEST(CommandLine, Help) {
  EXPECT_TRUE(ParseCommandLine({}).ports.empty());
  EXPECT_FALSE(ParseCommandLine({}).help);
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  // Help wins over whatever follows it.
  const CommandLine help = ParseCommandLine({"--port", "/dev/x", "-h", "--bad"});
  EXPECT_TRUE(help.help);
  EXPECT_EQ(help.error, "");
}

TEST(CommandLine, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } cases[] = {
      {{"--bad"}, "unknown option \"--bad\""},
      {{"/dev/pts/3"}, "unknown option \"/dev/pts/3\""},
      {{"--port"}, "--port needs a device"},
      {{"--port="}, "--port : the device is empty"},
      {{"--port", "=USB"}, "--port =USB: the device is empty"},
      {{"--port", "/dev/x="}, "--port /dev/x=: the description after \"=\" is empty"},
      {{"--port", "/dev/x", "--help=1"}, "unknown option \"--help=1\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args.back();
  }
}

}  // namespace
}  // namespace tickwell
