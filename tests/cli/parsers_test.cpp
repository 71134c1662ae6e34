// The command line's own rules: node lists, settings words, gateway addresses and options.
#include <gtest/gtest.h>

#include "cli/gateway_address.h"
#include "cli/node_list.h"
#include "cli/options.h"
#include "cli/settings_words.h"

namespace tickwell::cli {
namespace {

TEST(NodeList, ReadsSinglesListsAndRangesInOrder) {
  const struct {
    const char* text;
    std::vector<int> nodes;
  } cases[] = {
      {"5", {5}},
      {"0", {0}},
      {"254", {254}},
      {"1,2,7", {1, 2, 7}},
      {"10:13", {10, 11, 12, 13}},
      {"7:7", {7}},
      {"9,1:3,0", {9, 1, 2, 3, 0}},
  };
  for (const auto& c : cases) {
    const Parsed<std::vector<int>> parsed = ParseNodeList(c.text);
    EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.value, c.nodes) << c.text;
  }
}

TEST(NodeList, RefusesWhatIsNoAddress) {
  for (const char* text : {"", "255", "-1", "1,", ",1", "1,,2", "a", "1a", " 1", "3:", ":3",
                           "1:2:3", "20:10", "0:255", "+1", "99999999999999999999"}) {
    const Parsed<std::vector<int>> parsed = ParseNodeList(text);
    EXPECT_FALSE(parsed.ok()) << "\"" << text << "\"";
    EXPECT_TRUE(parsed.value.empty()) << text;
  }
}

TEST(SettingsWords, NamedOutputsOnlyAndInTheirPlace) {
  const Parsed<SettingsChange> parsed =
      ParseSettingsWords({"DO1=on:10:20", "DO3=off:5:5", "do5=on:1:255"});
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.value[0], (OutputSetting{true, 10, 20}));
  EXPECT_FALSE(parsed.value[1]);
  EXPECT_EQ(parsed.value[2], (OutputSetting{false, 5, 5}));
  EXPECT_FALSE(parsed.value[3]);
  EXPECT_EQ(parsed.value[4], (OutputSetting{true, 1, 255}));
}

TEST(SettingsWords, RefusesBadWordsAndTimesOutOfRangeWithTheDialogsText) {
  const std::string range = "1-255の範囲で設定してください。";
  const struct {
    const char* word;
    bool range_text;
  } cases[] = {
      {"DO1=on:0:5", true},    {"DO1=on:256:5", true},  {"DO1=on:5:0", true},
      {"DO2=off:5:256", true}, {"DO1=on:-1:5", true},   {"DO1=on:1000:5", true},
      {"DO0=on:5:5", false},   {"DO6=on:5:5", false},   {"DO1=maybe:5:5", false},
      {"DO1=on:5", false},     {"DO1=on:5:5:5", false}, {"DO1=on:x:5", false},
      {"DO1=on::5", false},    {"DO1", false},          {"D1=on:5:5", false},
      {"DO1=ON:5:5", false},   {"DO1=on:5:5 ", false},  {"DO12=on:5:5", false},
  };
  for (const auto& c : cases) {
    const Parsed<SettingsChange> parsed = ParseSettingsWords({c.word});
    EXPECT_FALSE(parsed.ok()) << c.word;
    EXPECT_NE(parsed.error.find(c.word), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find(range) != std::string::npos, c.range_text) << parsed.error;
  }
  EXPECT_FALSE(ParseSettingsWords({"DO2=on:5:5", "DO2=off:5:5"}).ok());
  EXPECT_TRUE(ParseSettingsWords({"DO1=on:255:1"}).ok());
}

TEST(SettingsWords, WrittenAsTheyAreRead) {
  EXPECT_EQ(SettingWord(0, {true, 10, 20}), "DO1=on:10:20");
  EXPECT_EQ(SettingWord(4, {false, 1, 255}), "DO5=off:1:255");
}

TEST(GatewayAddress, PortDefaultsTo10003) {
  const struct {
    const char* text;
    const char* host;
    const char* port;
  } good[] = {{"10.0.0.7", "10.0.0.7", "10003"},
              {"gw.local:502", "gw.local", "502"},
              {"h:65535", "h", "65535"},
              {"h:1", "h", "1"}};
  for (const auto& c : good) {
    const Parsed<LanEndpoint> parsed = ParseGatewayAddress(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.value.host, c.host);
    EXPECT_EQ(parsed.value.port, c.port);
  }
  for (const char* text : {"", ":10003", "h:", "h:0", "h:65536", "h:x", "h:1:2", "h:-5"}) {
    EXPECT_FALSE(ParseGatewayAddress(text).ok()) << text;
  }
}

TEST(GatewayAddress, AComPortIsOpenedAsTheDialogOpensIt) {
  const struct {
    const char* given;
    const char* device;
  } cases[] = {{"COM3", "\\\\.\\COM3"},
               {"com12", "\\\\.\\COM12"},
               {"COM007", "\\\\.\\COM7"},  // the number, as a friendly name's (COM007) gives it
               {"/dev/ttyUSB0", "/dev/ttyUSB0"},
               {"COM", "COM"},
               {"COM3x", "COM3x"},
               {"\\\\.\\COM4", "\\\\.\\COM4"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SerialGateway(c.given).device, c.device) << c.given;
  }
}

TEST(CommandLine, CommandsAndTheirBudgets) {
  const struct {
    std::vector<std::string> args;
    Command command;
    long budget_ms;
  } cases[] = {
      {{"--lan", "h", "--node", "1", "identify"}, Command::kIdentify, 10000},
      {{"--lan", "h", "--node", "1", "read"}, Command::kRead, 10000},
      {{"--lan", "h", "--node", "1", "start"}, Command::kStart, 10000},
      {{"--lan", "h", "--node", "1", "stop"}, Command::kStop, 10000},
      {{"--lan", "h", "--node", "1", "scan"}, Command::kScan, 200},
      {{"--lan", "h", "--node", "1", "--timeout", "750", "scan"}, Command::kScan, 750},
      {{"--lan", "h", "--node", "1", "read", "--timeout", "40"}, Command::kRead, 40},
      {{"--lan", "h", "--node", "1", "apply", "DO1=on:5:5"}, Command::kApply, 10000},
      {{"ports"}, Command::kPorts, 10000},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.args);
    EXPECT_TRUE(parsed.run) << c.args.back() << ": " << parsed.text;
    EXPECT_EQ(parsed.options.command, c.command) << c.args.back();
    EXPECT_EQ(parsed.options.exchange_budget.count(), c.budget_ms) << c.args.back();
  }
}

TEST(CommandLine, GatewaysInTheOrderGiven) {
  const CommandLine lan = ParseCommandLine(
      {"--lan", "a", "--lan", "b:7", "--node", "1:2", "--json", "--verbose", "read"});
  ASSERT_TRUE(lan.run) << lan.text;
  ASSERT_EQ(lan.options.gateways.size(), 2u);
  EXPECT_EQ(std::get<LanEndpoint>(lan.options.gateways[0]).host, "a");
  EXPECT_EQ(std::get<LanEndpoint>(lan.options.gateways[1]).port, "7");
  EXPECT_EQ(lan.options.nodes, (std::vector<int>{1, 2}));
  EXPECT_TRUE(lan.options.json && lan.options.verbose);
  const CommandLine usb = ParseCommandLine({"--usb", "/dev/ttyUSB0", "--node", "3", "stop"});
  ASSERT_TRUE(usb.run) << usb.text;
  EXPECT_EQ(std::get<SerialEndpoint>(usb.options.gateways.at(0)).device, "/dev/ttyUSB0");
  EXPECT_FALSE(usb.options.json || usb.options.verbose);
}

TEST(CommandLine, UsageErrorsExitWith2AndSayWhy) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "subcommand"},
      {{"--lan", "h", "--node", "1"}, "subcommand"},
      {{"--node", "1", "read"}, "gateway"},
      {{"--lan", "h", "read"}, "--node"},
      {{"--lan", "h", "--usb", "/dev/x", "--node", "1", "read"}, "excludes"},
      {{"--usb", "/dev/x", "--usb", "/dev/y", "--node", "1", "read"}, "--usb"},
      {{"--lan", "h", "--node", "1", "--bogus", "read"}, "--bogus"},
      {{"--lan", "h", "--node", "1", "frobnicate"}, "frobnicate"},
      {{"--lan", "h", "--node", "1", "read", "DO1=on:5:5"}, "DO1=on:5:5"},
      {{"--lan", "h", "--node", "1", "apply"}, "SETTINGS"},
      {{"--lan", "h", "--node", "1", "apply", "DO1=on:0:5"}, "1-255の範囲で設定してください。"},
      {{"--lan", "h", "--node", "256", "read"}, "256"},
      {{"--lan", "h:0", "--node", "1", "read"}, "port"},
      {{"--lan", "h", "--node", "1", "--timeout", "0", "read"}, "--timeout"},
      {{"--lan", "h", "--node", "1", "--timeout", "x", "read"}, "--timeout"},
      {{"--lan", "h", "--node", "1", "read", "stop"}, "stop"},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.args);
    EXPECT_FALSE(parsed.run) << c.says;
    EXPECT_EQ(parsed.exit_status, kExitUsage) << c.says;
    EXPECT_NE(parsed.text.find(c.says), std::string::npos) << c.says << ": " << parsed.text;
  }
}

TEST(CommandLine, HelpDocumentsEveryCommandAndTheExitStatus) {
  const CommandLine help = ParseCommandLine({"--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_status, kExitFine);
  for (const char* word :
       {"identify",  "read",    "apply",    "start",       "stop",     "scan",
        "ports",     "--lan",   "--usb",    "--node",      "--json",   "--verbose",
        "--timeout", "LIST",    "SETTINGS", "Exit status", "10003",    "--csv",
        "--quiet",   "--every", "--from",   "--plan",      "--dry-run"}) {
    EXPECT_NE(help.text.find(word), std::string::npos) << word;
  }
  const CommandLine version = ParseCommandLine({"--version"});
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.exit_status, kExitFine);
  EXPECT_EQ(version.text, "tickwell-cli 1.0.0.0\n");
}

}  // namespace
}  // namespace tickwell::cli
