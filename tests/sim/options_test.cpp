#include "sim/options.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "messages/catalogs.h"
#include "messages/translate.h"

namespace tickwell::sim {
namespace {

TEST(ParseCommandLine, EveryOutcomeLeavesANodeToServe) {
  // No arguments, help, help after a valid flag, an unknown option and a bad node address: even
  // where the program will not run, the options must hold the default node.
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"--help"}, {"--pty", "-h"}, {"--bogus"}, {"--node", "255"}};
  for (const auto& args : command_lines) {
    const CommandLine<ProgramOptions> parsed = ParseCommandLine(args);
    // This must be an ASSERT, because the next line indexes nodes[0].
    ASSERT_EQ(parsed.options.nodes.size(), 1u) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(parsed.options.nodes[0].config.address, 1);
  }
}

TEST(ParseCommandLine, WithoutNodesTheDefaultNodeHasOutputsToShow) {
  const CommandLine<ProgramOptions> parsed = ParseCommandLine({});
  const NodeConfig& node = parsed.options.nodes[0].config;
  EXPECT_EQ(node.address, 1);
  // The times and flags that the README and --help give for it.
  const std::array<ChannelState, kChannelCount> described = {
      {{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};
  EXPECT_EQ(node.channels, described);
  int enabled = 0;
  for (size_t k = 0; k < node.channels.size(); ++k) {
    enabled += node.channels[k].enabled;
    // ChannelState{} is disabled with times of 10 and 10, so a channel equal to it would look
    // untouched in the dialog.
    EXPECT_NE(node.channels[k], ChannelState{}) << "the dialog's own start values show no change";
    // Compares each channel with the earlier ones only, so a pair is checked once: five channels
    // give ten pairs.
    for (size_t other = 0; other < k; ++other) {
      EXPECT_NE(node.channels[k], node.channels[other]) << k << " " << other;
    }
  }
  EXPECT_GT(enabled, 0);
  EXPECT_FALSE(node.running);
}

// Settings may come in either order, and a repeated output setting overrides the earlier one:
// do2=on:1:1 followed by do2=off:7:8 leaves off, 7 and 8. The times 1 and 255 are the ends of the
// allowed range.
TEST(ParseCommandLine, OutputSettingsAndRunningOfANode) {
  struct Case {
    std::string node;
    // Counts from 0, while the option counts from 1: do5 is channel 4.
    int channel;
    ChannelState state;
    bool running;
  };
  const Case cases[] = {
      {"4", 0, {}, false},  // unset: disabled, 10 and 10
      {"4,do1=on:5:6", 0, {.enabled = 1, .on_time = 5, .off_time = 6}, false},
      {"4,do5=off:1:255,running", 4, {.enabled = 0, .on_time = 1, .off_time = 255}, true},
      {"4,running,do3=on:255:1", 2, {.enabled = 1, .on_time = 255, .off_time = 1}, true},
      {"4,do2=on:1:1,do2=off:7:8", 1, {.enabled = 0, .on_time = 7, .off_time = 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const CommandLine<ProgramOptions> parsed = ParseCommandLine({"--node", c.node});
    ASSERT_TRUE(parsed.run) << parsed.text;
    const NodeConfig& node = parsed.options.nodes.at(0).config;
    EXPECT_EQ(node.channels[c.channel], c.state);
    EXPECT_EQ(node.running, c.running);
    // A setting must not spill over into the other outputs, which keep their start values.
    for (int k = 0; k < kChannelCount; ++k) {
      if (k != c.channel) {
        EXPECT_EQ(node.channels[k], ChannelState{}) << k;
      }
    }
  }
}

// Three kinds of fault are told apart: a time just outside 1 to 255 (0 or 256), a value of the
// wrong form, and a name that is not a setting, such as do0 or do6 on either side of do1 to do5.
// The message repeats the whole argument so that the user can find it among several --node
// options.
TEST(ParseCommandLine, BadOutputSettingsNameTheirFault) {
  const std::pair<std::string, std::string> cases[] = {
      {"1,do1=on:0:5", "--node 1,do1=on:0:5: the ON time must be an integer from 1 to 255"},
      {"1,do1=on:5:256", "--node 1,do1=on:5:256: the OFF time must be an integer from 1 to 255"},
      {"1,do1=yes:5:5",
       "--node 1,do1=yes:5:5: do1 must be on or off, then the ON and OFF times, "
       "as on:5:5"},
      {"1,do2=on:5",
       "--node 1,do2=on:5: do2 must be on or off, then the ON and OFF times, as "
       "on:5:5"},
      {"1,do3", "--node 1,do3: do3 must be on or off, then the ON and OFF times, as on:5:5"},
      {"1,do0=on:5:5", "--node 1,do0=on:5:5: unknown node setting \"do0=on:5:5\""},
      {"1,do6=on:5:5", "--node 1,do6=on:5:5: unknown node setting \"do6=on:5:5\""},
      {"1,running=yes", "--node 1,running=yes: unknown node setting \"running=yes\""},
  };
  for (const auto& [node, error] : cases) {
    const CommandLine<ProgramOptions> parsed = ParseCommandLine({"--node", node});
    EXPECT_EQ(parsed.exit_status, kExitUsage) << node;
    EXPECT_EQ(parsed.text, error);
  }
}

TEST(ParseCommandLine, RefusalsInTheCatalogsLanguage) {
  const std::optional<Catalog> japanese = Catalog::FromMo(JapaneseCatalogBytes());
  ASSERT_TRUE(japanese);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--node", "1,do1=on:0:5"},
       "--node 1,do1=on:0:5: ON 時間 は 1 から 255 までの整数でなければなりません"},
      {{"--node", "1,colour"}, "--node 1,colour: 不明なノード設定 \"colour\""},
      {{"--node", "2", "--node", "2,silent"}, "--node: アドレス 2 が 2 回指定されています"},
      // A key of the command line stays as it is written.
      {{"--node", "1,model=168"},
       "--node 1,model=168: model は送信できません。そのバイトが終端バイトになります"},
  };
  UseCatalog(&*japanese);
  std::vector<std::string> refused;
  for (const auto& [args, error] : cases) {
    refused.push_back(ParseCommandLine(args).text);
  }
  UseCatalog(nullptr);
  for (size_t k = 0; k < refused.size(); ++k) {
    EXPECT_EQ(refused[k], cases[k].second);
  }
}

TEST(ParseCommandLine, ShowIsAFlag) {
  EXPECT_FALSE(ParseCommandLine({}).options.show);
  EXPECT_TRUE(ParseCommandLine({"--show"}).options.show);
  // A flag takes no value, so even "yes" is a usage error.
  const CommandLine<ProgramOptions> valued = ParseCommandLine({"--show=yes"});
  EXPECT_EQ(valued.exit_status, kExitUsage);
  EXPECT_EQ(valued.text, "show was given a disallowed flag override");
}

// As scripts that add to a command line expect: the last --listen or --close-after counts, every
// --node and --inject does.
TEST(ParseCommandLine, RepeatedOptions) {
  // Mixes the "--name value" and "--name=value" forms, which must count alike.
  const CommandLine<ProgramOptions> parsed = ParseCommandLine(
      {"--listen", "10.0.0.1:1", "--listen=[::1]:0", "--close-after", "5", "--close-after=2",
       "--node", "3", "--node=4,silent", "--inject", "garbage", "--inject", "status"});
  ASSERT_TRUE(parsed.run) << parsed.text;
  const ProgramOptions& options = parsed.options;
  // The brackets only separate an IPv6 address from its port and are not part of the host.
  EXPECT_EQ(options.host, "::1");
  EXPECT_EQ(options.port, 0);
  EXPECT_EQ(options.close_after, 2);
  // Two, not three: nodes given on the command line replace the default one.
  ASSERT_EQ(options.nodes.size(), 2u);
  EXPECT_EQ(options.nodes[0].config.address, 3);
  EXPECT_TRUE(options.nodes[1].silent);
  EXPECT_EQ(options.injections,
            (std::vector<Injection>{Injection::kGarbageFrame, Injection::kStatusFrame}));
}

}  // namespace
}  // namespace tickwell::sim
