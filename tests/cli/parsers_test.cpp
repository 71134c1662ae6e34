// The command line's own rules: node lists, settings words, gateway addresses and options.
#include <gtest/gtest.h>

#include "cli/gateway_address.h"
#include "cli/node_list.h"
#include "cli/options.h"
#include "cli/settings_words.h"

namespace tickwell::cli {
namespace {

// Ranges take a colon or a hyphen and include both ends, so 10:13 is four nodes and 7:7 is one.
// Items keep the order they were written in, and a range opens in place: 9,1:3,0 gives 9, 1, 2, 3,
// 0.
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
      {"10-13", {10, 11, 12, 13}},
      {"7:7", {7}},
      {"0-1,4", {0, 1, 4}},
      {"2,1-3", {2, 1, 2, 3}},  // repeats are the command line's to drop, with its note
      {"9,1:3,0", {9, 1, 2, 3, 0}},
  };
  for (const auto& c : cases) {
    const Parsed<std::vector<int>> parsed = ParseNodeList(c.text);
    EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.value, c.nodes) << c.text;
  }
}

// One bad item spoils the whole list. The cases cover 255, one past the highest address, empty
// items, signs, a leading blank, ranges that run backwards or lack an end, a mix of both range
// marks, and a number too long for any integer type.
TEST(NodeList, RefusesWhatIsNoAddress) {
  for (const char* text :
       {"",   "255",   "-1",    "1,",    ",1",    "1,,2",  "a",
        "1a", " 1",    "3:",    ":3",    "1:2:3", "20:10", "3-",
        "-3", "1-2-3", "20-10", "1-2:3", "0:255", "+1",    "99999999999999999999"}) {
    const Parsed<std::vector<int>> parsed = ParseNodeList(text);
    EXPECT_FALSE(parsed.ok()) << "\"" << text << "\"";
    // A caller must not find the good part of a bad list: the 1 of "1," is dropped along with the
    // error.
    EXPECT_TRUE(parsed.value.empty()) << text;
  }
}

// The result has one place for each output, counted from 0, so DO3 lands at index 2. All four
// spellings below must give the same three settings.
TEST(SettingsWords, NamedOutputsOnlyAndInTheirPlace) {
  // As separate arguments, in any case, and as one quoted argument, the way --help shows it.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"DO1=on:10:20", "DO3=off:5:5", "do5=on:1:255"},
                                             {"DO1=ON:10:20", "Do3=Off:5:5", "dO5=oN:1:255"},
                                             {"DO1=on:10:20 DO3=off:5:5\tdo5=on:1:255 "},
                                             {" DO1=on:10:20", "DO3=off:5:5  do5=on:1:255"}}) {
    const Parsed<SettingsChange> parsed = ParseSettingsWords(arguments);
    // The lines after this one read the settings, which mean nothing when the words were refused.
    ASSERT_TRUE(parsed.ok()) << arguments[0] << ": " << parsed.error;
    EXPECT_EQ(parsed.value[0], (OutputSetting{true, 10, 20})) << arguments[0];
    // An output that was not named stays without a value, which keeps it apart from one that was
    // named and switched off.
    EXPECT_FALSE(parsed.value[1]);
    EXPECT_EQ(parsed.value[2], (OutputSetting{false, 5, 5})) << arguments[0];
    EXPECT_FALSE(parsed.value[3]);
    EXPECT_EQ(parsed.value[4], (OutputSetting{true, 1, 255})) << arguments[0];
  }
}

// There are two kinds of refusal. A word of the right shape whose time is a number outside 1 to
// 255 gets the range text, even for -1 or 1000. A word of the wrong shape, such as one with a
// letter or nothing in place of a time, must not get it.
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
      {"DO12=on:5:5", false},  {"DO1=on:5:5,", false},  {"DO1:on:5:5", false},
  };
  for (const auto& c : cases) {
    const Parsed<SettingsChange> parsed = ParseSettingsWords({c.word});
    EXPECT_FALSE(parsed.ok()) << c.word;
    // The message has to repeat the refused word, so that it can be found among several on one
    // command line.
    EXPECT_NE(parsed.error.find(c.word), std::string::npos) << parsed.error;
    // Comparing the two truths checks both ways: the range text must be there when expected and
    // absent otherwise.
    EXPECT_EQ(parsed.error.find(range) != std::string::npos, c.range_text) << parsed.error;
  }
  // Naming an output twice is refused rather than letting the last word win. The next check shows
  // that the rule also holds inside one quoted argument and across upper and lower case.
  EXPECT_FALSE(ParseSettingsWords({"DO2=on:5:5", "DO2=off:5:5"}).ok());
  EXPECT_FALSE(ParseSettingsWords({"DO2=on:5:5 do2=off:5:5"}).ok());
  // No words at all, an empty one and one of blanks are all refused, so an apply that names no
  // output is an error.
  for (const std::vector<std::string>& none :
       std::vector<std::vector<std::string>>{{}, {""}, {" \t "}}) {
    EXPECT_FALSE(ParseSettingsWords(none).ok()) << none.size();
  }
  // Both limits are allowed, and the on time may be longer than the off time.
  EXPECT_TRUE(ParseSettingsWords({"DO1=on:255:1"}).ok());
}

// SettingWord takes the output's index from 0 but writes its number from 1, so index 4 becomes
// DO5. Its result is in the form that ParseSettingsWords accepts.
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
              {"h:1", "h", "1"},
              // Trimmed as the dialog trims its address and port fields.
              {" \t10.0.0.7\n", "10.0.0.7", "10003"},
              {" h : 502 ", "h", "502"}};
  for (const auto& c : good) {
    const Parsed<LanEndpoint> parsed = ParseGatewayAddress(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.value.host, c.host);
    EXPECT_EQ(parsed.value.port, c.port);
  }
  const struct {
    const char* text;
    const char* says;
  } bad[] = {
      {"", "no host"},
      {" \t ", "no host"},
      {":10003", "no host"},
      {"h:", "the port \"\" is not a number from 1 to 65535"},
      {"h:0", "the port \"0\""},
      {"h:65536", "the port \"65536\""},
      {"h:x", "the port \"x\""},
      {"h:-5", "the port \"-5\""},
      // The link asks the resolver for IPv4 addresses only.
      {"[::1]:10003", "IPv6"},
      {"[::1]", "IPv6"},
      {"::1", "IPv6"},
      {"fe80::1", "IPv6"},
      {"h:1:2", "IPv6"},
      // What no host name holds, such as a plan's row may bring, refused before any lookup.
      {"10.0.0.5\x1A", "a control character, \\x1A"},
      {"gw\tone:502", "a control character, \\t"},
      {"gw\xFF:502", "bytes that are not UTF-8 text, or an invisible mark"},
      {"\xE2\x80\xAEgw", "bytes that are not UTF-8 text, or an invisible mark"},
      {"/dev/ttyUSB0",
       "a serial port, not a LAN gateway HOST[:PORT]; a USB gateway is given "
       "with --usb DEVICE"},
      {"com3", "a serial port"},
      {"\\\\.\\COM4", "a serial port"},
      {"10.0.0.5/24", "not a host name"},
  };
  for (const auto& c : bad) {
    const Parsed<LanEndpoint> parsed = ParseGatewayAddress(c.text);
    EXPECT_FALSE(parsed.ok()) << c.text;
    EXPECT_TRUE(parsed.error.starts_with(Quoted(c.text).append(": "))) << parsed.error;
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
  }
}

TEST(GatewayAddress, AComPortIsOpenedAsTheDialogOpensIt) {
  const struct {
    const char* given;
    const char* device;
  } cases[] = {{"COM3", "\\\\.\\COM3"},
               {"com12", "\\\\.\\COM12"},
               {"COM007", "\\\\.\\COM7"},  // the number, as a friendly name's (COM007) gives it
               {"Com5", "\\\\.\\COM5"},
               {"/dev/ttyUSB0", "/dev/ttyUSB0"},
               {"COM", "COM"},
               {"COM3x", "COM3x"},
               {"COMx1", "COMx1"},
               {"\\\\.\\COM4", "\\\\.\\COM4"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SerialGateway(c.given).device, c.device) << c.given;
  }
}

// The budget for one exchange is 10 s, but 200 ms for a scan, where silent addresses are expected.
// A --timeout replaces either default, and it may stand before or after the command's name.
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
    // The run flag tells whether there is work to do; when it is false, the text says why.
    EXPECT_TRUE(parsed.run) << c.args.back() << ": " << parsed.text;
    EXPECT_EQ(parsed.options.command, c.command) << c.args.back();
    EXPECT_EQ(parsed.options.exchange_budget.count(), c.budget_ms) << c.args.back();
  }
}

// Gateways keep the order of the command line, since the reports and the notes refer to them in
// it. Each entry holds either a LAN or a serial endpoint, and std::get throws if it holds the
// other kind.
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
  // Both flags are off unless asked for.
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
      {{"--lan", "h", "--usb", "/dev/x", "--node", "1", "read"}, "given together"},
      {{"--usb", "/dev/x", "ports"}, "ports"},
      {{"--lan", "h", "ports"}, "ports"},
      {{"-n", "1", "ports"}, "ports"},
      {{"-q", "-v", "--lan", "h", "-n", "1", "read"}, "given together"},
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
      {{"apply", "--plan", ""}, "--plan needs a file name (- for standard input)"},
      {{"--lan", "h", "--node", "1", "apply", "--from", ""}, "--from needs a file name"},
      // CLI11's own wording, escaped: a refusal is one line that a terminal shows as it is.
      {{"--lan", "h", "--node", "1", "read", "x\x1B[2J\n"}, "x\\x1B[2J\\n"},
      {{"--usb", "/dev/tty\x1B", "--node", "1", "read"},
       "--usb \"/dev/tty\\x1B\": holds a control"},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.args);
    EXPECT_FALSE(parsed.run) << c.says;
    EXPECT_EQ(parsed.exit_status, kExitUsage) << c.says;
    EXPECT_NE(parsed.text.find(c.says), std::string::npos) << c.says << ": " << parsed.text;
  }
}

// The same choices as with the long names, including both range marks and a port on the second
// gateway.
TEST(CommandLine, ShortOptionsAreTheLongOnes) {
  const CommandLine parsed =
      ParseCommandLine({"-l", "a", "-l", "b:7", "-n", "1-2", "-t", "40", "-j", "-v", "read"});
  ASSERT_TRUE(parsed.run) << parsed.text;
  ASSERT_EQ(parsed.options.gateways.size(), 2u);
  EXPECT_EQ(std::get<LanEndpoint>(parsed.options.gateways[1]).port, "7");
  EXPECT_EQ(parsed.options.nodes, (std::vector<int>{1, 2}));
  EXPECT_EQ(parsed.options.exchange_budget.count(), 40);
  // Quiet is checked as well, so that -v does not set it by mistake; the two exclude each other.
  EXPECT_TRUE(parsed.options.json && parsed.options.verbose && !parsed.options.quiet);
  const CommandLine usb = ParseCommandLine({"-u", "/dev/ttyUSB0", "-n", "3", "-q", "stop"});
  ASSERT_TRUE(usb.run) << usb.text;
  EXPECT_EQ(std::get<SerialEndpoint>(usb.options.gateways.at(0)).device, "/dev/ttyUSB0");
  EXPECT_TRUE(usb.options.quiet);
}

TEST(CommandLine, RepeatedNodesAndGatewaysOnceWhereTheyFirstCome) {
  const CommandLine parsed = ParseCommandLine(
      {"-l", "b", "-l", " a ", "-l", "b:10003", "-l", "a", "-n", "5,1:3,2,5,5", "read"});
  ASSERT_TRUE(parsed.run) << parsed.text;
  EXPECT_EQ(parsed.options.nodes, (std::vector<int>{5, 1, 2, 3}));
  ASSERT_EQ(parsed.options.gateways.size(), 2u);
  EXPECT_EQ(std::get<LanEndpoint>(parsed.options.gateways[0]).host, "b");
  EXPECT_EQ(std::get<LanEndpoint>(parsed.options.gateways[1]).host, "a");
  EXPECT_EQ(parsed.options.notes,
            (std::vector<std::string>{
                "the gateway b:10003 is given more than once; it is worked on once",
                "the gateway a:10003 is given more than once; it is worked on once",
                "--node names 2 5 more than once; each is worked on once, where it first comes"}));
  const CommandLine once = ParseCommandLine({"-l", "a", "-l", "b", "-n", "1,2", "read"});
  EXPECT_TRUE(once.options.notes.empty());
}

// Help and version leave the run flag off, as an error does; the exit status of success is what
// sets them apart.
TEST(CommandLine, HelpDocumentsEveryCommandAndTheExitStatus) {
  const CommandLine help = ParseCommandLine({"--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exit_status, kExitFine);
  for (const char* word :
       {"identify",   "read",         "apply",    "start",     "stop",      "scan",
        "ports",      "-l,--lan",     "-u,--usb", "-n,--node", "-j,--json", "-v,--verbose",
        "-q,--quiet", "-t,--timeout", "LIST",     "10-20",     "SETTINGS",  "any",
        "IPv6",       "Exit status",  "10003",    "--csv",     "--every",   "--from",
        "--plan",     "--dry-run"}) {
    // A command or option that is added without its help text would go unnoticed by the parser, so
    // the words are looked for here.
    EXPECT_NE(help.text.find(word), std::string::npos) << word;
  }
  const CommandLine version = ParseCommandLine({"--version"});
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.exit_status, kExitFine);
  EXPECT_EQ(version.text, "tickwell-cli 1.0.0.0\n");
}

}  // namespace
}  // namespace tickwell::cli
