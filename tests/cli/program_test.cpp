// tickwell-cli run as a process against the simulated gateway, over loopback TCP and a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/port_list.h"
#include "platform/system_device_source.h"
#include "sim/simulator.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"
#include "tests/support/eventually.h"
#include "tests/support/loopback_listener.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

constexpr char kTimeoutText[] = "通信エラー : 20003(タイムアウト)";
// The time-out of an exchange with budget ms.
std::string NoAnswer(int ms) {
  return std::string(kTimeoutText) + " (no answer within " + std::to_string(ms) + " ms)";
}
constexpr char kNoOutputsText[] = "自動ONOFF機能に対応していないモデルです。";

// Node 1 with five outputs, node 2 with two, node 3 silent, node 4 without outputs.
std::vector<sim::NodeConfig> Nodes() {
  // The nodes below are copies of this one, so whatever they do not set again comes from here.
  sim::NodeConfig five{
      .address = 1, .model = 1, .extended = {}, .id = 3, .channels = {}, .running = false};
  // Each entry is the on flag, the on time and the off time: {1, 5, 5} is reported as DO1=on:5:5
  // and {0, 10, 20} as DO2=off:10:20.
  five.channels = {{{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};
  sim::NodeConfig two = five;
  two.address = 2;
  two.model = 8;
  two.id = 9;
  two.channels = {{{0, 7, 8}, {1, 255, 1}}};
  // Nothing in the configuration makes this node silent. The gateway's default constructor does
  // that once the simulator is up.
  sim::NodeConfig silent = five;
  silent.address = 3;
  sim::NodeConfig none = five;
  none.address = 4;
  // The copied channels stay in place. The program has to conclude from the model alone that this
  // node has no outputs.
  none.model = 2;
  return {five, two, silent, none};
}

// A running simulator for the length of one test or one case. It listens on loopback at port 0, so
// the system picks a free port and several gateways can run side by side.
class Gateway {
 public:
  // The other constructor has finished by the time this body runs, so node 3 is silenced on a
  // simulator that has already started.
  explicit Gateway(bool pty = false) : Gateway(Nodes(), pty) { sim_.SetSilent(3, true); }
  // For tests that bring their own nodes; none of them is silenced.
  Gateway(std::vector<sim::NodeConfig> nodes, bool pty)
      : sim_(
            {.listen_host = "127.0.0.1", .listen_port = 0, .pty = pty, .nodes = std::move(nodes)}) {
    // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(sim_.Start(), 0);
  }
  // The port is known once the simulator has started. The program prints the gateway under this
  // same name, so tests also use it to find its lines.
  std::string lan() const { return "127.0.0.1:" + std::to_string(sim_.port()); }
  sim::Simulator& sim() { return sim_; }

 private:
  sim::Simulator sim_;
};

// The gateway goes in front of the test's arguments. A test that passes another --lan therefore
// gives the program two, and one that passes --usb makes a conflict.
CliRun Cli(Gateway& gateway, std::vector<std::string> args) {
  args.insert(args.begin(), {"--lan", gateway.lan()});
  return RunCli(args);
}

// A loopback address whose port refuses: the open of a link to it takes the whole connect wait.
std::string RefusingAddress() {
  // The simulator serves only to have the system hand out a port number that is not in use.
  sim::Simulator sim({.listen_host = "127.0.0.1", .listen_port = 0, .pty = false, .nodes = {}});
  EXPECT_EQ(sim.Start(), 0);
  return "127.0.0.1:" + std::to_string(sim.port());  // free again once the simulator is gone
}

// The last character picks the output, counting up from a blank: a blank for DO1, an exclamation
// mark for DO2.
const std::string kAsk1 = "02OI ";
const std::string kAsk2 = "02OI!";
// What the program asks of node 2 before it does more than identify it: its model, two more
// questions, then one for each of its two outputs. It is built from the strings above, so it has
// to stay below them in the file.
const std::vector<std::string> kConnect = {"02MD", "02OJ", "02OH", kAsk1, kAsk2};

// The first list is taken by value, so appending leaves the shared kConnect as it was.
std::vector<std::string> Then(std::vector<std::string> first,
                              const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// The whole list of received frames is compared, so one frame too many fails the test as surely as
// one missing. Identify and scan stop after the model. Apply reads everything, writes every
// output, named or not, and then reads the state back.
TEST(CliProgram, EachCommandSendsTheDialogsFramesInItsOrder) {
  const struct {
    std::vector<std::string> command;
    std::vector<std::string> frames;
    const char* shows;
  } cases[] = {
      {{"identify"}, {"02MD"}, "KX-108     8    0    9        2"},
      {{"scan"}, {"02MD"}, "KX-108     8    0    9        2"},
      {{"read"}, kConnect, "Non-active  DO1=off:7:8 DO2=on:255:1"},
      {{"apply", "DO2=off:10:255"},
       Then(Then(kConnect, {"02OC  ", "02OT 0708", "02OT!0AFF"}), {"02OJ", "02OH", kAsk1, kAsk2}),
       "Non-active  DO1=off:7:8 DO2=off:10:255"},
      {{"start"}, Then(kConnect, {"02OL("}), "Non-active -> Active"},
      {{"stop"}, Then(kConnect, {"02OL "}), "Non-active -> Non-active"},
  };
  for (const auto& c : cases) {
    // A new gateway for each case, since an apply or a start would change what the next case
    // finds.
    Gateway gateway;
    std::vector<std::string> args{"--node", "2"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const CliRun run = Cli(gateway, args);
    EXPECT_EQ(run.status, 0) << c.command[0] << ": " << run.err;
    EXPECT_EQ(gateway.sim().Received(), c.frames) << c.command[0];
    ASSERT_GE(run.OutLines().size(), 2u) << c.command[0] << ": " << run.out;
    EXPECT_NE(run.OutLines()[1].find(c.shows), std::string::npos) << run.out;
    // A find that returns 0 means that the row begins with the gateway's name.
    EXPECT_EQ(run.OutLines()[1].find(gateway.lan()), 0u) << run.out;
  }
}

// Two of five outputs are named. The other three have to keep the flags and times they were
// configured with, although the program writes all five.
TEST(CliProgram, ApplyChangesOnlyTheNamedOutputsOnTheNode) {
  Gateway gateway;
  const CliRun run = Cli(gateway, {"--node", "1", "apply", "DO1=off:10:20", "DO4=on:2:3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Places 0 and 3 hold the new values; 1, 2 and 4 are the node's own from Nodes().
  const std::vector<sim::ChannelState> expected = {
      {0, 10, 20}, {0, 10, 20}, {1, 3, 12}, {1, 2, 3}, {1, 1, 9}};
  for (int k = 0; k < 5; ++k) {
    // This reads the simulator's own state, so it proves what arrived at the node and not just
    // what the program printed.
    EXPECT_EQ(gateway.sim().Channel(1, k), expected[k]) << "DO" << k + 1;
  }
  EXPECT_NE(run.out.find("DO1=off:10:20 DO2=off:10:20 DO3=on:3:12 DO4=on:2:3 DO5=on:1:9"),
            std::string::npos)
      << run.out;

  // Each command is a process of its own, and the node's state lives on in the simulator between
  // them.
  const CliRun start = Cli(gateway, {"--node", "1", "start"});
  EXPECT_EQ(start.status, 0) << start.err;
  EXPECT_TRUE(gateway.sim().Running(1));
  EXPECT_EQ(Cli(gateway, {"--node", "1", "stop"}).status, 0);
  EXPECT_FALSE(gateway.sim().Running(1));
}

// The words are valid as such, so the command line accepts them. What is wrong shows only once the
// node has been read, which is why the status is 1 and not the 2 of a usage error.
TEST(CliProgram, ApplyRefusesWhatTheNodeCannotTakeBeforeWriting) {
  Gateway gateway;
  // DO3 on a node with two outputs.
  CliRun run = Cli(gateway, {"--node", "2", "apply", "DO3=on:5:5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("DO3: the node has 2 outputs"), std::string::npos) << run.out;
  // The reading frames and nothing after them: no OC and no OT was sent.
  EXPECT_EQ(gateway.sim().Received(), kConnect);
  // A time the node holds out of range is refused as the dialog refuses a row.
  gateway.sim().SetChannel(2, 0, {0, 0, 8});
  // Without this the comparison below would also see the frames of the first run.
  gateway.sim().ClearReceived();
  // DO2's new times are fine, but apply writes every output, so the on time of 0 that the node
  // holds for DO1 stops it as well.
  run = Cli(gateway, {"--node", "2", "apply", "DO2=on:5:5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("DO1=off:0:8: 1-255の範囲で設定してください。"), std::string::npos)
      << run.out;
  EXPECT_EQ(gateway.sim().Received(), kConnect);
}

TEST(CliProgram, AListGoesOnPastAFailingNode) {
  Gateway gateway;
  const CliRun run = Cli(gateway, {"--node", "1,3:4,2", "--timeout", "300", "read"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_NE(lines[1].find("    1  Non-active  DO1=on:5:5 DO2=off:10:20"), std::string::npos);
  EXPECT_TRUE(lines[2].ends_with("    3  failed: " + NoAnswer(300))) << lines[2];
  EXPECT_NE(lines[3].find("    4  failed: " + std::string(kNoOutputsText)), std::string::npos);
  EXPECT_NE(lines[4].find("    2  Non-active  DO1=off:7:8"), std::string::npos);
  // Nothing more than the model is asked of the node without outputs.
  const std::vector<std::string> received = gateway.sim().Received();
  EXPECT_EQ(std::count(received.begin(), received.end(), "04MD"), 1);
  EXPECT_EQ(std::count_if(received.begin(), received.end(),
                          [](const std::string& f) { return f.starts_with("04"); }),
            1);
  EXPECT_EQ(Cli(gateway, {"--node", "1:2", "read"}).status, 0);
}

// Addresses 0, 3 and 5 do not answer. In a scan that is no failure: they get no line of their own,
// count only in the total, and leave the status at 0.
TEST(CliProgram, ScanReportsTheAnsweringAddressesWithTheShortBudget) {
  Gateway gateway;
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = Cli(gateway, {"--node", "0:5", "scan"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  // A header, three nodes and the closing count.
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_NE(lines[1].find("    1  KX-101"), std::string::npos);
  EXPECT_NE(lines[2].find("    2  KX-108"), std::string::npos);
  EXPECT_NE(lines[3].find("    4  KX-102"), std::string::npos);
  EXPECT_EQ(lines[4], "3 of 6 addresses answered");
  // Three silent addresses at 200 ms each, not at 10 s.
  EXPECT_GE(took, 600ms);
  // The upper limit lies below a single 10 s budget, so one silent address waited for that long
  // would break it.
  EXPECT_LT(took, 6s);
}

// Node 1's time ends at 200 ms. Node 2 answers at once, and node 1's reply comes at 300 ms, in the
// middle of node 3's turn. Taken for node 3's, it would make the count 2 of 3.
TEST(CliProgram, ALateReplyDoesNotAnswerForTheNextNode) {
  Gateway gateway;
  // Node 1 answers after its budget, while silent node 3 is being asked.
  gateway.sim().SetReplyDelay(1, 300ms);
  const CliRun run = Cli(gateway, {"--node", "1:3", "--timeout", "200", "scan"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_NE(lines[1].find("    2  KX-108"), std::string::npos) << run.out;
  EXPECT_EQ(lines[2], "1 of 3 addresses answered");
}

TEST(CliProgram, EachNodesReportAndWritesAreItsOwnWhateverCameLateBefore) {
  // Node 7 answers after its budget, so its replies come while node 8 is asked; node 8 itself is
  // slow but in time, and holds other times than node 1, asked before both.
  sim::NodeConfig one{
      .address = 1, .model = 1, .extended = {}, .id = 3, .channels = {}, .running = false};
  one.channels = {{{1, 11, 11}, {1, 22, 22}, {1, 33, 33}, {1, 44, 44}, {1, 0x77, 0x77}}};
  sim::NodeConfig seven = one;
  seven.address = 7;
  sim::NodeConfig eight = one;
  eight.address = 8;
  eight.channels = {{{1, 1, 2}, {0, 3, 4}, {0, 5, 6}, {1, 7, 8}, {0, 5, 6}}};
  Gateway gateway({one, seven, eight}, false);
  gateway.sim().SetReplyDelay(7, 300ms);
  gateway.sim().SetReplyDelay(8, 120ms);
  const struct {
    std::vector<std::string> command;
    std::string node_8;
  } cases[] = {
      {{"read"}, "DO1=on:1:2 DO2=off:3:4 DO3=off:5:6 DO4=on:7:8 DO5=off:5:6"},
      {{"apply", "DO3=on:9:9"}, "DO1=on:1:2 DO2=off:3:4 DO3=on:9:9 DO4=on:7:8 DO5=off:5:6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[0]);
    gateway.sim().ClearReceived();
    std::vector<std::string> args = {"--node", "1,7,8", "--timeout", "200", "--verbose"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const CliRun run = Cli(gateway, args);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[2].ends_with("7  failed: " + NoAnswer(200))) << lines[2];
    EXPECT_NE(lines[3].find("8  Non-active  " + c.node_8), std::string::npos) << lines[3];
    EXPECT_NE(run.err.find(" rx 07md,!\\xC8  [30 37 6D 64 2C 21 C8]  stale: answers nothing"),
              std::string::npos)
        << run.err;
  }
  // What was written to node 8 is its own times, and the one output named.
  const std::vector<std::string> received = gateway.sim().Received();
  const auto first_write = std::find(received.begin(), received.end(), "08OC- ");
  ASSERT_NE(first_write, received.end());
  EXPECT_EQ(std::vector<std::string>(first_write, first_write + 6),
            (std::vector<std::string>{"08OC- ", "08OT 0102", "08OT!0304", "08OT\"0909", "08OT#0708",
                                      "08OT$0506"}));
  EXPECT_EQ(gateway.sim().Channel(8, 0).on_time, 1);
  EXPECT_EQ(gateway.sim().Channel(8, 4).on_time, 5);
}

TEST(CliProgram, JsonLinesParseBack) {
  Gateway gateway;
  const CliRun run = Cli(gateway, {"--node", "2,3,1", "--timeout", "300", "--json", "read"});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const nlohmann::json two = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(two["gateway"], gateway.lan());
  EXPECT_EQ(two["node"], 2);
  EXPECT_EQ(two["ok"], true);
  EXPECT_EQ(two["model"], "KX-108");
  EXPECT_EQ(two["model_code"], 8);
  EXPECT_EQ(two["extended_code"], 0);
  EXPECT_EQ(two["id"], 9);
  EXPECT_EQ(two["outputs"], 2);
  EXPECT_EQ(two["running"], false);
  ASSERT_EQ(two["settings"].size(), 2u);
  EXPECT_EQ(two["settings"][1],
            nlohmann::json::parse(R"({"output":"DO2","enabled":true,"on_time":255,"off_time":1})"));
  const nlohmann::json three = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(three["ok"], false);
  EXPECT_EQ(three["error"], NoAnswer(300));
  const nlohmann::json one = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(one["settings"][4]["on_time"], 1);
  EXPECT_EQ(one["settings"][4]["off_time"], 9);

  // A model with an extended code, each number of its own.
  Gateway fifteen(
      {{.address = 5, .model = 15, .extended = 2, .id = 4, .channels = {}, .running = false}},
      false);
  const CliRun identify = Cli(fifteen, {"--node", "5", "--json", "identify"});
  ASSERT_EQ(identify.OutLines().size(), 1u) << identify.out;
  EXPECT_EQ(nlohmann::json::parse(identify.OutLines()[0]),
            nlohmann::json::parse(R"({"gateway":")" + fifteen.lan() +
                                  R"(","node":5,"ok":true,"model":"KX-302","model_code":15,)"
                                  R"("extended_code":2,"id":4,"outputs":0})"));
}

TEST(CliProgram, UsageErrorsSayWhatWasGivenAndWhatIsWantedAndSendNothing) {
  Gateway gateway;
  const std::string kNodeForm =
      " is not a node address from 0 to 254 nor a range FIRST:LAST or "
      "FIRST-LAST of them";
  const std::string kWordForm = ": not DOn=on:ON:OFF or DOn=off:ON:OFF with n from 1 to 5";
  const struct {
    std::vector<std::string> args;
    std::string line;  // on standard error, without "tickwell-cli: " and " (see --help)"
  } cases[] = {
      {{"--node", "1", "apply", "DO1=on:5"}, "apply: \"DO1=on:5\"" + kWordForm},
      {{"--node", "1", "apply", "DO1=on:0:5"},
       "apply: \"DO1=on:0:5\": 1-255の範囲で設定してください。"},
      {{"--node", "1", "apply", "DO1=on:5:256"},
       "apply: \"DO1=on:5:256\": 1-255の範囲で設定してください。"},
      {{"--node", "1", "apply", "DO1=on:5:5 DO2=x"}, "apply: \"DO2=x\"" + kWordForm},
      {{"--node", "1,,2", "read"}, "--node \"\" in \"1,,2\"" + kNodeForm},
      {{"--node", "1:300", "read"}, "--node \"1:300\"" + kNodeForm},
      {{"--node", "1", "--frobnicate", "read"}, "unknown option \"--frobnicate\""},
      {{"--node", "1", "read", "extra"}, "unexpected argument \"extra\""},
      {{"--node", "1", "--node", "2", "identify"},
       "--node is given 2 times (\"1\", \"2\"); give it once, with one LIST"},
      {{"-n", "1", "-x", "identify"}, "unknown option \"-x\""},
      // A mistyped command is named as one, and a lone "-" is no option.
      {{"-n", "1", "frobnicate"}, "unknown command \"frobnicate\""},
      {{"-n", "1", "-"}, "unknown command \"-\""},
      {{"--node", "1", "--timeout", "abc", "identify"},
       "--timeout: \"abc\" is not a whole number from 1 to 3600000"},
      {{"-n", "1", "-t", "0", "identify"},
       "--timeout: \"0\" is not a whole number from 1 to 3600000"},
      {{"--lan", "[::1]:" + std::to_string(gateway.sim().port()), "-n", "1", "identify"},
       "--lan \"[::1]:" + std::to_string(gateway.sim().port()) +
           "\": an IPv6 address, which the link cannot reach: it connects over IPv4 only; give "
           "an IPv4 address or a host name"},
      {{"--lan", "h:x", "-n", "1", "identify"},
       "--lan \"h:x\": the port \"x\" is not a number from 1 to 65535"},
      {{"--node", "1", "ports"},
       "ports lists this machine's serial ports and takes no --lan, --usb or --node"},
      {{"-q", "-v", "-n", "1", "read"},
       "--verbose and --quiet are given together; give one of them"},
      {{"--usb", "/dev/null", "-n", "1", "read"},
       "--lan and --usb are given together; give one of them"},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli(gateway, c.args);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, "tickwell-cli: " + c.line + " (see --help)\n");
  }
  // The first frame of any command would have reached the simulator by now.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(gateway.sim().Received().empty());
}

// The second gateway has a leading blank and is the first one after trimming. The list 2,1,1-2
// opens to 2, 1, 1, 2, of which the first two are kept.
TEST(CliProgram, RepeatedNodesAndGatewaysAreWorkedOnOnceWithANote) {
  Gateway gateway;
  const std::string name = gateway.lan();
  const std::vector<std::string> notes = {
      "tickwell-cli: the gateway " + name + " is given more than once; it is worked on once",
      "tickwell-cli: --node names 1 2 more than once; each is worked on once, where it first "
      "comes"};
  const CliRun run = Cli(gateway, {"--lan", " " + name, "--node", "2,1,1-2", "identify"});
  // A repeat is no error: the status stays 0 and the notes go to standard error, gateways before
  // nodes.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, notes[0] + "\n" + notes[1] + "\n");
  ASSERT_EQ(run.OutLines().size(), 3u) << run.out;
  EXPECT_NE(run.OutLines()[1].find("    2  KX-108"), std::string::npos) << run.out;
  EXPECT_NE(run.OutLines()[2].find("    1  KX-101"), std::string::npos) << run.out;
  // One question for each node, in the order in which they first come.
  EXPECT_EQ(gateway.sim().Received(), (std::vector<std::string>{"02MD", "01MD"}));
  // --quiet keeps the notes off standard error, and does the same work.
  gateway.sim().ClearReceived();
  const CliRun quiet = Cli(gateway, {"-l", name, "-q", "-n", "2,1,1-2", "identify"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  // The table is the same to the byte, so leaving out the notes changes nothing else.
  EXPECT_EQ(quiet.out, run.out);
  EXPECT_EQ(gateway.sim().Received(), (std::vector<std::string>{"02MD", "01MD"}));
}

// Both settings arrive in one argument and in mixed case; the report writes them in the usual
// form.
TEST(CliProgram, SettingsWordsInAnyCaseAndInOneArgument) {
  Gateway gateway;
  const CliRun run = Cli(gateway, {"--node", "2", "apply", "do1=ON:10:20 DO2=Off:4:6"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("    2  Non-active  DO1=on:10:20 DO2=off:4:6"), std::string::npos)
      << run.out;
}

// The same work over a serial device, with the pty standing in for one. The rows then begin with
// the device's path.
TEST(CliProgram, OverThePty) {
  Gateway gateway(true);
  const CliRun run = RunCli({"--usb", gateway.sim().pty_path(), "--node", "1,2", "read"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.OutLines().size(), 3u) << run.out;
  EXPECT_EQ(run.OutLines()[1].find(gateway.sim().pty_path()), 0u);
  EXPECT_NE(run.OutLines()[2].find("DO1=off:7:8 DO2=on:255:1"), std::string::npos);
  // Node 1 has five outputs and is asked five OI questions, from the blank to the dollar sign. It
  // is finished with before node 2 is asked anything.
  EXPECT_EQ(gateway.sim().Received(),
            Then({"01MD", "01OJ", "01OH", "01OI ", "01OI!", "01OI\"", "01OI#", "01OI$"}, kConnect));
}

// A traced frame is shown twice, as text with unprintable bytes escaped and as hex bytes. The text
// leaves out nothing, not even the C8 that ends each frame here.
TEST(CliProgram, VerboseTracesEveryFrameWithItsTime) {
  Gateway gateway;
  const CliRun run = Cli(gateway, {"--node", "2", "--verbose", "read"});
  EXPECT_EQ(run.status, 0);
  const std::string name = gateway.lan();
  EXPECT_NE(run.err.find(name + " tx 02MD\\xC8  [30 32 4D 44 C8]\n"), std::string::npos) << run.err;
  // A blank is shown as a byte, so that the end of the text is seen.
  EXPECT_NE(run.err.find(name + " tx 02OI\\x20\\xC8  [30 32 4F 49 20 C8]\n"), std::string::npos)
      << run.err;
  // ID 9 is the byte 0x2F - 9 = '&', model 8 the byte '('.
  EXPECT_NE(run.err.find(name + " rx 02md&(\\xC8  [30 32 6D 64 26 28 C8]  "), std::string::npos)
      << run.err;
  // A received frame ends with the time it took, and after the last one comes a line with the time
  // of the whole node.
  EXPECT_NE(run.err.find(" ms\n" + name + " node 2 done in "), std::string::npos) << run.err;
  // The trace belongs to standard error; standard output has to stay readable by a script.
  EXPECT_EQ(run.out.find(" tx "), std::string::npos);
}

// The waits are set so that working one after the other cannot pass: the second gateway would then
// get its first frame after 2 s at the earliest, and the test allows it 1 s.
TEST(CliProgram, GatewaysAreWorkedOnAtTheSameTime) {
  // Each gateway's first reply is held back long; had the second gateway to wait for the first,
  // it would see its first frame only after that wait.
  constexpr auto kHeld = 2000ms;
  Gateway first;
  Gateway second;
  first.sim().SetReplyDelay(1, kHeld);
  second.sim().SetReplyDelay(1, kHeld);
  CliRun run;
  // RunCli returns only when the program has ended, so it runs on a thread while the test watches
  // both simulators.
  std::thread cli([&] {
    run = RunCli({"--lan", first.lan(), "--lan", second.lan(), "--node", "1", "identify"});
  });
  EXPECT_TRUE(first.sim().WaitForReceived(1, 5s));
  EXPECT_TRUE(second.sim().WaitForReceived(1, kHeld / 2));
  // The thread writes run, so it may be read only after the join.
  cli.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), 3u) << run.out;
  // Either gateway may finish first, so the rows are looked for anywhere in the output.
  EXPECT_NE(run.out.find(first.lan() + "     1  KX-101"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(second.lan() + "     1  KX-101"), std::string::npos) << run.out;
}

// The command line cannot mix the two kinds of gateway, as the first run shows, so the missing
// port is tried on its own in the second.
TEST(CliProgram, AGatewayThatCannotBeOpenedFailsEachOfItsNodes) {
  Gateway gateway;
  const CliRun run = RunCli(
      {"--usb", "/dev/tickwell-no-such-port", "--lan", gateway.lan(), "--node", "1,2", "identify"});
  EXPECT_EQ(run.status, 2) << "a LAN and a USB gateway together";
  const CliRun missing =
      RunCli({"--usb", "/dev/tickwell-no-such-port", "--node", "1,2", "identify"});
  EXPECT_EQ(missing.status, 1);
  const std::vector<std::string> lines = missing.OutLines();
  // The open fails once for the gateway, yet each node asked for gets its own row.
  ASSERT_EQ(lines.size(), 3u) << missing.out;
  // The system's code for a device that does not exist.
  EXPECT_NE(lines[1].find("1  failed: 通信エラー : 2"), std::string::npos) << missing.out;
  EXPECT_NE(lines[2].find("2  failed: 通信エラー : 2"), std::string::npos) << missing.out;
}

// A path that even root cannot open for writing: sysfs refuses it for a read-only attribute
// with EACCES, as the system refuses a serial device to a user outside its group.
constexpr char kRefusedForWriting[] = "/sys/devices/system/cpu/online";

// True only for a refusal with EACCES. A path that opens, or that fails for another reason such as
// not being there, gives false, and the caller then skips its last check.
bool RefusedWithEacces(const char* path) {
  // Opened for reading and writing, as a serial device must be; O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(path, O_RDWR | O_NOCTTY);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  // errno still belongs to the open, since nothing has been called in between.
  return errno == EACCES;
}

// The number alone tells a user little, so the report adds the device or host and the system's own
// words, with a hint where there is one.
TEST(CliProgram, AnOpenThatFailsSaysTheSystemsWordsAndTheDeviceOrHost) {
  // Names under .invalid are reserved and are not meant to resolve.
  constexpr char kHost[] = "tickwell-no-such-host.invalid";
  addrinfo hints{};
  // IPv4 only, as the link itself asks, so that both lookups fail in the same way.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // The resolver's code depends on the machine, for instance on whether it is online. The test
  // asks for it here and builds the expected text from the answer.
  const int lookup = ::getaddrinfo(kHost, "10003", &hints, &found);
  ASSERT_NE(lookup, 0) << kHost << " resolves";
  const struct {
    std::vector<std::string> gateway;
    std::string error;
  } cases[] = {
      {{"--usb", "/dev/tickwell-no-such-port"},
       "通信エラー : 2 (/dev/tickwell-no-such-port: No such file or directory)"},
      {{"-u", "/dev/null"},
       "通信エラー : 25 (/dev/null: Inappropriate ioctl for device; it is not a serial port)"},
      {{"--lan", kHost},
       "通信エラー : " + std::to_string(lookup) + " (" + kHost +
           ":10003: " + ::gai_strerror(lookup) + ")"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.gateway;
    args.insert(args.end(), {"--node", "1,2", "identify"});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 1) << c.error;
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // ends_with makes sure that nothing follows the closing bracket.
    EXPECT_TRUE(lines[1].ends_with("1  failed: " + c.error)) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("2  failed: " + c.error)) << lines[2];
  }
  if (!RefusedWithEacces(kRefusedForWriting)) {
    // The skip leaves the test here; the checks above have already been made.
    GTEST_SKIP() << kRefusedForWriting << " opens for writing here; CauseText's test covers EACCES";
  }
  const CliRun refused = RunCli({"--usb", kRefusedForWriting, "--node", "1", "--json", "read"});
  EXPECT_EQ(refused.status, 1);
  // With JSON there is no header, so for one node the whole output is a single object.
  EXPECT_EQ(nlohmann::json::parse(refused.out)["error"],
            std::string("通信エラー : 13 (") + kRefusedForWriting +
                ": Permission denied; to use it, join the group dialout (sudo usermod -aG dialout "
                "$USER), then log in again)");
}

// The failure keeps the timeout's text, and the system's reason follows in brackets, so that a
// refused port can be told from a host that does not answer.
TEST(CliProgram, ARefusedPortIsTheLinksTimeOutWithWhatTheSystemSaid) {
  const std::string address = RefusingAddress();
  const std::string error =
      std::string(kTimeoutText) + " (" + address + ": " + std::strerror(ECONNREFUSED) + ")";
  const auto start = std::chrono::steady_clock::now();
  const CliRun run = RunCli({"--lan", address, "--node", "1", "--verbose", "identify"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
  EXPECT_TRUE(run.OutLines()[1].ends_with("1  failed: " + error)) << run.out;
  // The link's connect rule: a refused attempt runs out the 3 s wait.
  EXPECT_GE(took, 3s);
  // Room for a slow start of the program, but too little for a second wait of 3 s.
  EXPECT_LT(took, 5s);
  // The figure is matched by its first digit alone, since the exact time varies.
  EXPECT_NE(run.err.find(address + " open: resolved to " + address + "\n" + address +
                         " open: failed after 3"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(" ms: " + error + "\n"), std::string::npos) << run.err;
}

// The trace uses the name as it was given and adds the address found for it. The lookup line comes
// before the result of the open.
TEST(CliProgram, VerboseShowsTheOpenWithTheAddressAndItsTime) {
  Gateway gateway;
  const std::string port = std::to_string(gateway.sim().port());
  const CliRun run = RunCli({"-l", "localhost:" + port, "-n", "1", "-v", "identify"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string name = "localhost:" + port;
  EXPECT_TRUE(run.err.starts_with(name + " open: resolved to 127.0.0.1:" + port + "\n" + name +
                                  " open: done in "))
      << run.err;
  const CliRun usb = RunCli({"-u", "/dev/tickwell-no-such-port", "-n", "1", "-v", "identify"});
  // A serial device has nothing to resolve, so its trace starts with the result of the open.
  EXPECT_TRUE(usb.err.starts_with("/dev/tickwell-no-such-port open: failed after ")) << usb.err;
  EXPECT_NE(usb.err.find(" ms: 通信エラー : 2 (/dev/tickwell-no-such-port: No such file"),
            std::string::npos)
      << usb.err;
}

// The statuses follow the shell's rule of 128 plus the signal's number: 130 for SIGINT and 143 for
// SIGTERM. The answer limit sets the moment of the stop: after 10 replies the connect's 8, OC and
// DO1 are answered and DO2 is in flight; after 3 the program is still reading.
TEST(CliProgram, AStopEndsTheExchangeInFlightAndSaysWhatWasWritten) {
  const struct {
    int signal;
    const char* name;
    int status;
    int answered;       // frames node 1 answers: its connect takes 8, then "OC" and each "OT"
    const char* steps;  // in the plain line; empty: as JSON
  } cases[] = {
      {SIGINT, "SIGINT", 130, 10, "written OC DO1; unanswered DO2; not written DO3 DO4 DO5"},
      {SIGINT, "SIGINT", 130, 3, "nothing written"},
      {SIGTERM, "SIGTERM", 143, 10, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.answered) + " replies");
    Gateway gateway;
    gateway.sim().SetAnswerLimit(1, c.answered);
    // An empty steps text marks the case that is run with JSON.
    const bool json = *c.steps == '\0';
    std::vector<std::string> args{"--lan", gateway.lan(), "--node", "1,2", "apply", "DO1=on:10:20"};
    if (json) {
      args.insert(args.begin(), "--json");
    }
    // Started without waiting for its end, so that the test can send the signal while it works.
    CliProcess cli(args);
    // The frame left unanswered has come.
    ASSERT_TRUE(gateway.sim().WaitForReceived(c.answered + 1, 10s));
    const auto signalled = std::chrono::steady_clock::now();
    cli.Signal(c.signal);
    const CliRun run = cli.Wait();
    // At once, not at the end of the 10 s budget.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(std::string("stopped by ") + c.name), std::string::npos) << run.err;
    const std::vector<std::string> received = gateway.sim().Received();
    // The answered frames and the one in flight, so nothing went out after the signal, not even to
    // node 2.
    EXPECT_EQ(received.size(), static_cast<size_t>(c.answered + 1)) << "sent after the signal";
    const std::vector<std::string> lines = run.OutLines();
    if (!json) {
      ASSERT_EQ(lines.size(), 3u) << run.out;
      // The report tells written, unanswered and not written apart, because the unanswered output
      // may or may not have changed on the node.
      EXPECT_EQ(lines[1], gateway.lan() + "     1  failed: interrupted; " + c.steps);
      // A node that was not reached has its own words, so it is not taken for a failed one.
      EXPECT_EQ(lines[2], gateway.lan() + "     2  not started");
      continue;
    }
    // The frame in flight carries DO2's own times, 10 and 20 in hex.
    EXPECT_EQ(received.back(), "01OT!0A14");
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const nlohmann::json one = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(one["ok"], false);
    EXPECT_EQ(one["error"], "interrupted");
    // The same three groups as in the plain line, as lists.
    EXPECT_EQ(one["written"], nlohmann::json::parse(R"(["OC","DO1"])"));
    EXPECT_EQ(one["unanswered"], nlohmann::json::parse(R"(["DO2"])"));
    EXPECT_EQ(one["not_written"], nlohmann::json::parse(R"(["DO3","DO4","DO5"])"));
    const nlohmann::json two = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(two["node"], 2);
    EXPECT_EQ(two["ok"], false);
    EXPECT_EQ(two["error"], "not started");
  }
}

// The listener leaves the connection attempt pending, so the signal arrives while there is neither
// a link nor an exchange to cancel.
TEST(CliProgram, AStopEndsAnOpenThatStillWaitsForTheGateway) {
  const FullListener unanswering;
  CliProcess cli(
      {"--lan", "127.0.0.1:" + std::to_string(unanswering.port()), "--node", "1", "read"});
  cli.ReadOutLine();  // the header: the open has begun, and waits up to 3 s
  std::this_thread::sleep_for(300ms);
  const auto signalled = std::chrono::steady_clock::now();
  cli.Signal(SIGINT);
  const CliRun run = cli.Wait();
  // About 2.7 s of the connect wait are left when the signal is sent, so ending within 1.5 s
  // cannot come from that wait running out.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1500ms);
  EXPECT_EQ(run.status, 130) << run.err;
  // The link was not open yet and no frame was sent, so the node counts as not started rather than
  // interrupted.
  EXPECT_NE(run.out.find("     1  not started"), std::string::npos) << run.out;
}

// One gateway is finished and two wait for a reply. The one signal has to reach both of them, and
// the finished one must not get in the way.
TEST(CliProgram, AStopReachesEveryGatewayStillAtWork) {
  Gateway done;
  Gateway first;
  Gateway second;
  // With a limit of 0 the first question already stays open for the whole 10 s budget.
  first.sim().SetAnswerLimit(1, 0);
  second.sim().SetAnswerLimit(1, 0);
  CliProcess cli({"--lan", done.lan(), "--lan", first.lan(), "--lan", second.lan(), "--node", "1",
                  "identify"});
  // The header; the next line can only come from the gateway that answers.
  cli.ReadOutLine();
  EXPECT_NE(cli.ReadOutLine().find(done.lan() + "     1  KX-101"), std::string::npos);
  // Both exchanges have to be in flight before the signal, or the program would report a node as
  // not started.
  ASSERT_TRUE(first.sim().WaitForReceived(1, 10s));
  ASSERT_TRUE(second.sim().WaitForReceived(1, 10s));
  const auto signalled = std::chrono::steady_clock::now();
  cli.Signal(SIGINT);
  const CliRun run = cli.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_NE(run.out.find(first.lan() + "     1  failed: interrupted"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(second.lan() + "     1  failed: interrupted"), std::string::npos)
      << run.out;
}

// The first request lets the program report what it has done. If it is stuck on its output, the
// second has to end it without that.
TEST(CliProgram, ASecondStopRequestEndsTheProgramAtOnce) {
  std::vector<sim::NodeConfig> nodes;
  // Enough rows to fill a pipe that holds a single page long before the last node.
  for (int address = 1; address <= 250; ++address) {
    nodes.push_back({.address = address,
                     .model = 1,
                     .extended = {},
                     .id = 3,
                     .channels = {},
                     .running = false});
  }
  Gateway gateway(nodes, false);
  CliProcess cli({"--lan", gateway.lan(), "--node", "1:250", "identify"}, CliOutput::kSmallPipe);
  // Nobody reads the lines: the program waits to write one, where the first request cannot end
  // it.
  ASSERT_TRUE(test::Eventually([&] { return cli.OutStuck(); }));
  // Both pending at once; Linux hands SIGINT over first.
  cli.Signal(SIGINT);
  // Sent while the first may still be pending, so the program gets no chance to finish in between.
  cli.Signal(SIGTERM);
  // Had the program still waited for its output, the reading here would have let it go on and
  // end with the first request's status, every node reported.
  const CliRun run = cli.Wait();
  // 143 is SIGTERM's status, so the second request decided the end.
  EXPECT_EQ(run.status, 143) << run.err;
  // With every node reported there would be 251 lines, the header included.
  EXPECT_LT(run.OutLines().size(), 250u);
}

// A result that cannot be shown is no reason to go on asking nodes. The run stops with status 1
// and says why on standard error.
TEST(CliProgram, AFailedStandardOutputStopsTheRunBeforeTheNextNode) {
  const struct {
    CliOutput output;
    const char* why;
    std::vector<std::string> format;
  } cases[] = {
      {CliOutput::kDevFull, "No space left on device", {}},
      // No header is printed before the first node.
      {CliOutput::kClosed, "Bad file descriptor", {"--json"}},
  };
  for (const auto& c : cases) {
    Gateway gateway;
    std::vector<std::string> args{"--lan", gateway.lan(), "--node", "1,2", "--verbose", "read"};
    // The format goes in before the last word, which is the command; an empty list adds nothing.
    args.insert(args.end() - 1, c.format.begin(), c.format.end());
    CliProcess cli(args, c.output);
    const CliRun run = cli.Wait();
    EXPECT_EQ(run.status, 1) << c.why;
    EXPECT_NE(run.err.find("tickwell-cli: cannot write to standard output (" + std::string(c.why) +
                           "): nothing more was sent"),
              std::string::npos)
        << run.err;
    // No frame was traced, so the failure was noticed before the first node and not with its
    // report.
    EXPECT_EQ(run.err.find(" tx "), std::string::npos) << run.err;
    // The simulator confirms it from its side after a short wait.
    EXPECT_FALSE(gateway.sim().WaitForReceived(1, 200ms));
  }

  // Once the reader has gone, after the first node was asked.
  Gateway gateway;
  gateway.sim().SetReplyDelay(1, 1000ms);  // its line comes after the reader has gone
  CliProcess cli({"--lan", gateway.lan(), "--node", "1,2", "--verbose", "identify"});
  // Once the header has been read, the next thing the program writes is node 1's row.
  EXPECT_EQ(cli.ReadOutLine().find("GATEWAY"), 0u);
  // The first question has to be under way before the reader goes, or nothing would be sent at
  // all.
  ASSERT_TRUE(gateway.sim().WaitForReceived(1, 10s));
  cli.CloseOut();
  const CliRun run = cli.Wait();
  // A signal would give status -1. The program has to see the failed write as an error to be able
  // to report it.
  EXPECT_EQ(run.status, 1) << "SIGPIPE would have ended it";
  EXPECT_NE(run.err.find("cannot write to standard output (Broken pipe)"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("tx 02MD"), std::string::npos) << run.err;
  // Node 1 was asked before the failure and node 2 was not.
  EXPECT_EQ(gateway.sim().Received(), std::vector<std::string>{"01MD"});
}

// With standard error closed, descriptor 2 is free, and the system gives the lowest free number to
// the next open. The link could then receive the trace as if it were frames. The simulator must
// see the one question and nothing else.
TEST(CliProgram, WithoutStandardErrorTheTraceReachesNoLink) {
  Gateway gateway;
  const CliRun run = CliProcess({"--lan", gateway.lan(), "--node", "2", "--verbose", "identify"},
                                CliOutput::kPipe, CliError::kClosed)
                         .Wait();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(gateway.sim().Received(), std::vector<std::string>{"02MD"});
}

// A scan treats the two kinds of absence differently. A silent address on a working link is no
// failure, while a gateway that cannot be opened fails all its addresses and sets status 1. Both
// kinds count in the total of 6.
TEST(CliProgram, ScanCountsOnlyTheAddressesThatAnswered) {
  Gateway gateway;
  const std::string refusing = RefusingAddress();
  // Side by side: each waits out the refused open's connect wait.
  CliRun json;
  std::thread json_run([&] {
    json = RunCli({"--lan", refusing, "--lan", gateway.lan(), "--node", "1:3", "--json", "scan"});
  });
  const CliRun plain = RunCli({"--lan", refusing, "--lan", gateway.lan(), "--node", "1:3", "scan"});
  // The thread fills json, so it is joined before any of its fields are read.
  json_run.join();
  EXPECT_EQ(plain.status, 1);
  ASSERT_FALSE(plain.OutLines().empty());
  // Nodes 1 and 2 of the simulator; its node 3 is silent and the refused gateway's fail.
  EXPECT_EQ(plain.OutLines().back(), "2 of 6 addresses answered") << plain.out;
  // One failed row for each of the refused gateway's three addresses, and none for silent node 3.
  EXPECT_EQ(Count(plain.out, "failed: " + std::string(kTimeoutText)), 3u) << plain.out;

  EXPECT_EQ(json.status, 1);
  std::map<std::string, int> answered;
  for (const std::string& line : json.OutLines()) {
    const nlohmann::json report = nlohmann::json::parse(line);
    // In a scan's JSON every line says whether the address answered, which agrees with ok.
    EXPECT_EQ(report["answered"], report["ok"]) << line;
    // Lines are counted by gateway and answer, so the order in which the two gateways finish does
    // not matter.
    answered[report["gateway"].get<std::string>() + " " + report["answered"].dump()] += 1;
  }
  EXPECT_EQ(answered[refusing + " false"], 3);
  EXPECT_EQ(answered[gateway.lan() + " true"], 2);
  // Two kinds of line and no third: the working gateway has no line for its silent node.
  EXPECT_EQ(answered.size(), 2u) << json.out;
}

TEST(CliProgram, AGatewayThatHangsUpIsOpenedAgainOnceBeforeTheNextNode) {
  const std::string kReopened = "the gateway has hung up; opening the link again";
  {
    Gateway gateway;
    // Node 1's "MD" and "OJ" are answered, then the gateway closes the connection.
    gateway.sim().CloseAfterReplies(2);
    const CliRun run = Cli(gateway, {"--node", "1,2,4", "--timeout", "300", "--verbose", "read"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = run.OutLines();
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // Its exchange ends with the loss, in words.
    EXPECT_TRUE(lines[1].ends_with(
        "    1  failed: the link was lost: 通信エラー : 20000 (the gateway closed the connection)"))
        << run.out;
    EXPECT_NE(lines[2].find("    2  Non-active  DO1=off:7:8"), std::string::npos) << run.out;
    // Node 4's model, read over the link opened again, has no outputs.
    EXPECT_NE(lines[3].find("    4  failed: " + std::string(kNoOutputsText)), std::string::npos)
        << run.out;
    EXPECT_EQ(Count(run.err, gateway.lan() + " " + kReopened + "\n"), 1u) << run.err;
  }
  // An open that fails fails the nodes left, and is not tried again for each. The gateway ends
  // while node 1's second reply is due.
  Gateway gateway;
  gateway.sim().SetReplyDelay(1, 200ms);
  CliProcess cli(
      {"--lan", gateway.lan(), "--node", "1,2,4", "--timeout", "1000", "--verbose", "read"});
  ASSERT_TRUE(gateway.sim().WaitForReceived(2, 10s));
  gateway.sim().Stop();
  const CliRun run = cli.Wait();
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_NE(lines[2].find("    2  failed: " + std::string(kTimeoutText)), std::string::npos);
  EXPECT_NE(lines[3].find("    4  failed: " + std::string(kTimeoutText)), std::string::npos);
  EXPECT_EQ(Count(run.err, kReopened), 1u) << run.err;
}

// The expected text is made from this machine's own ports by the same function, so the test holds
// on any machine, including one without ports, where both are empty.
TEST(CliProgram, PortsAreTheDialogsList) {
  std::string expected;
  for (const std::string& line : cli::PortLines(*SystemDeviceSource(), false)) {
    expected += line + "\n";
  }
  const CliRun run = RunCli({"ports"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  const CliRun json = RunCli({"ports", "--json"});
  // Without serial ports this loop has nothing to check.
  for (const std::string& line : json.OutLines()) {
    const nlohmann::json port = nlohmann::json::parse(line);
    EXPECT_TRUE(port.contains("name") && port.contains("device") && port.contains("preferred"));
  }
}

}  // namespace
}  // namespace tickwell::test
