#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "messages/catalogs.h"
#include "messages/translate.h"

namespace tickwell {
namespace {

TEST(CommandLine, PortsAreNamedAsTheSystemNamesItsOwn) {
  // Both spellings of the option are mixed. The value splits at its first "=", so "/dev/a=b=c" is
  // device "/dev/a" with description "b=c". Without a description, "Serial port" stands in.
  const CommandLine<AppOptions> parsed = ParseCommandLine(
      {"--port", "/dev/pts/3=Simulated USB gateway", "--port=/dev/ttyX", "--port", "/dev/a=b=c"});
  ASSERT_TRUE(parsed.run) << parsed.text;
  const std::vector<DeviceRecord>& ports = parsed.options.ports;
  // Fatal, because the lines below index the three records.
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].friendly_name, "Simulated USB gateway (/dev/pts/3)");
  EXPECT_EQ(ports[0].description, "Simulated USB gateway");
  EXPECT_EQ(ports[0].device, "/dev/pts/3");
  EXPECT_EQ(ports[1].friendly_name, "Serial port (/dev/ttyX)");
  EXPECT_EQ(ports[1].device, "/dev/ttyX");
  EXPECT_EQ(ports[2].friendly_name, "b=c (/dev/a)");
}

TEST(CommandLine, Help) {
  const CommandLine<AppOptions> none = ParseCommandLine({});
  EXPECT_TRUE(none.run);
  EXPECT_TRUE(none.options.ports.empty());
  const CommandLine<AppOptions> help = ParseCommandLine({"--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_status, 0);
  for (const char* word : {"Usage: tickwell", "--port DEVICE[=DESCRIPTION]", "USB接続",
                           "Serial port (DEVICE)", "Exit status"}) {
    EXPECT_NE(help.text.find(word), std::string::npos) << word;
  }
  // Help wins over whatever follows it.
  const CommandLine<AppOptions> first = ParseCommandLine({"--port", "/dev/x", "-h", "--bad"});
  EXPECT_FALSE(first.run);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.text, help.text);
}

// The first bad argument is the one reported: "-x" is named although "/dev/y" after it is
// unexpected too. A good port before a bad one does not save the line. The messages are compared
// whole, so a change of wording has to be made here as well.
TEST(CommandLine, BadOptionsAreNamed) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bad"}, "unknown option \"--bad\""},
      {{"/dev/pts/3"}, "unexpected argument \"/dev/pts/3\""},
      {{"--port", "/dev/x", "/dev/y"}, "unexpected argument \"/dev/y\""},
      {{"--port", "/dev/x", "-x", "/dev/y"}, "unknown option \"-x\""},
      {{"-"}, "unexpected argument \"-\""},
      {{"--port"}, "--port needs a value: DEVICE[=DESCRIPTION]"},
      {{"--port", ""}, "--port : the device is empty"},
      {{"--port", "=USB"}, "--port =USB: the device is empty"},
      {{"--port", "/dev/x="}, "--port /dev/x=: the description after \"=\" is empty"},
      {{"--port", "/dev/x", "--port", "=USB"}, "--port =USB: the device is empty"},
  };
  for (const auto& c : cases) {
    const CommandLine<AppOptions> parsed = ParseCommandLine(c.args);
    // back() needs at least one argument, which each row has.
    EXPECT_FALSE(parsed.run) << c.args.back();
    EXPECT_EQ(parsed.exit_status, kExitUsage) << c.args.back();
    EXPECT_EQ(parsed.text, c.error) << c.args.back();
  }
}

TEST(CommandLine, HelpAndRefusalsInTheCatalogsLanguage) {
  const std::optional<Catalog> japanese = Catalog::FromMo(JapaneseCatalogBytes());
  ASSERT_TRUE(japanese);
  UseCatalog(&*japanese);
  const CommandLine<AppOptions> help = ParseCommandLine({"--help"});
  const CommandLine<AppOptions> empty = ParseCommandLine({"--port", "=USB"});
  const CommandLine<AppOptions> undescribed = ParseCommandLine({"--port", "/dev/x="});
  UseCatalog(nullptr);
  EXPECT_EQ(help.exit_status, 0);
  for (const char* words :
       {"使用法: tickwell [オプション]\n\nオプション:\n", "このヘルプを表示して終了します",
        "DEVICE も \"USB接続\" の候補に", "\n\n終了ステータス: "}) {
    EXPECT_NE(help.text.find(words), std::string::npos) << words;
  }
  EXPECT_EQ(empty.text, "--port =USB: デバイスが空です");
  EXPECT_EQ(undescribed.text, "--port /dev/x=: \"=\" の後の説明が空です");
}

}  // namespace
}  // namespace tickwell
