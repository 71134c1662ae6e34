// tickwell-cli's backup and restore, a site's plan and the dry run, run as a process against the
// simulated gateway.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

// Each state reads enabled, on time, off time, so {1, 5, 5} is printed as DO1=on:5:5.
const std::array<sim::ChannelState, 5> kFirst = {
    {{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};
// Differs from kFirst in every output, so a write that is lost or lands on the wrong node shows in
// a comparison.
const std::array<sim::ChannelState, 5> kSecond = {
    {{0, 7, 8}, {1, 255, 1}, {0, 2, 2}, {1, 4, 4}, {0, 6, 6}}};

// Nodes 1 and 6 with five outputs (models KX-101 and KX-104), node 2 with two (KX-108).
SiteGateway Site() {
  // The returned object is built directly in the caller's variable, so the started simulator is
  // neither copied nor moved.
  return SiteGateway({SiteNode(1, 1, kFirst), SiteNode(2, 8, kSecond), SiteNode(6, 4, kSecond)});
}

// Keeps just the settings of each printed line, so reads of different nodes compare equal when
// their outputs do. A line that is not JSON throws, and an object without the key yields null.
std::vector<nlohmann::json> Settings(const CliRun& run) {
  std::vector<nlohmann::json> settings;
  for (const std::string& line : run.OutLines()) {
    settings.push_back(nlohmann::json::parse(line)["settings"]);
  }
  return settings;
}

// Goes from a read saved as a file to an apply, first with --node naming another target, then with
// the file's own node numbers.
TEST(CliSiteWork, ABackupOfOneNodeRestoresOnAnotherAndReadsBackEqual) {
  SiteGateway gateway = Site();
  const CliRun backup = RunCli({"--lan", gateway.lan(), "--node", "1", "--json", "read"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const std::string file = TextFile(backup.out);
  const CliRun restore = RunCli({"--lan", gateway.lan(), "--node", "6", "apply", "--from", file});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(gateway.sim().Channel(6, k), kFirst[k]) << "DO" << k + 1;
  }
  const CliRun read = RunCli({"--lan", gateway.lan(), "--node", "6", "--json", "read"});
  EXPECT_EQ(Settings(read), Settings(backup));

  // Without --node each node of the file gets its own back; the source is left alone.
  const CliRun both = RunCli({"--lan", gateway.lan(), "--node", "1,6", "--json", "read"});
  // Both nodes hold kFirst by now, so a restore that wrote nothing would pass unless the values
  // were spoiled first.
  for (int k = 0; k < 5; ++k) {
    gateway.sim().SetChannel(1, k, {0, 99, 99});
    gateway.sim().SetChannel(6, k, {0, 99, 99});
  }
  EXPECT_EQ(RunCli({"--lan", gateway.lan(), "apply", "--from", TextFile(both.out)}).status, 0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(gateway.sim().Channel(1, k), kFirst[k]) << "DO" << k + 1;
    EXPECT_EQ(gateway.sim().Channel(6, k), kFirst[k]) << "DO" << k + 1;
  }
  EXPECT_EQ(gateway.sim().Channel(2, 0), kSecond[0]);
}

TEST(CliSiteWork, ABackupOfTwoGatewaysRestoresEachNodeToItsOwnGateway) {
  // Node 1 and 6 hold other times on each gateway.
  SiteGateway east = Site();
  SiteGateway west({SiteNode(1, 1, kSecond), SiteNode(2, 8, kSecond), SiteNode(6, 4, kFirst)});
  const CliRun backup = RunCli({"-l", east.lan(), "-l", west.lan(), "-n", "1,6", "--json", "read"});
  ASSERT_EQ(backup.status, 0) << backup.err;
  const std::string file = TextFile(backup.out);
  for (SiteGateway* gateway : {&east, &west}) {
    for (const int node : {1, 6}) {
      for (int k = 0; k < 5; ++k) {
        gateway->sim().SetChannel(node, k, {0, 99, 99});
      }
    }
  }
  const CliRun restore = RunCli({"-l", east.lan(), "-l", west.lan(), "apply", "--from", file});
  EXPECT_EQ(restore.status, 0) << restore.out << restore.err;
  EXPECT_EQ(restore.OutLines().size(), 5u) << restore.out;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(east.sim().Channel(1, k), kFirst[k]) << "DO" << k + 1;
    EXPECT_EQ(east.sim().Channel(6, k), kSecond[k]) << "DO" << k + 1;
    EXPECT_EQ(west.sim().Channel(1, k), kSecond[k]) << "DO" << k + 1;
    EXPECT_EQ(west.sim().Channel(6, k), kFirst[k]) << "DO" << k + 1;
  }

  // A line of a gateway not given, or a gateway given that the file has no node of, is said
  // before anything is sent.
  const std::string west_only =
      TextFile(RunCli({"-l", west.lan(), "-n", "1", "--json", "read"}).out);
  east.sim().ClearReceived();
  west.sim().ClearReceived();
  const CliRun other = RunCli({"-l", east.lan(), "apply", "--from", west_only});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "tickwell-cli: " + west_only + " line 1: node 1 of " + west.lan() +
                           ", which is not among the gateways given (" + east.lan() +
                           ") (see --help)\n");
  const CliRun short_of_one =
      RunCli({"-l", west.lan(), "-l", east.lan(), "apply", "--from", west_only});
  EXPECT_EQ(short_of_one.status, 2);
  EXPECT_EQ(short_of_one.err, "tickwell-cli: " + west_only + " holds no node of " + east.lan() +
                                  ", a gateway given (see --help)\n");
  // The one node of a file to the one --node given, whichever gateway it was read from.
  const CliRun moved =
      RunCli({"-l", east.lan(), "-n", "1", "apply", "--from", west_only, "--dry-run"});
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(
      moved.out.find(east.lan() + "     1  Non-active  would change DO1=on:5:5 -> DO1=off:7:8"),
      std::string::npos)
      << moved.out;
  EXPECT_FALSE(AnyWrite(east.sim()));
  EXPECT_TRUE(west.sim().Received().empty());
}

TEST(CliSiteWork, ARestoreFromAModelWithMoreOutputsIsRefusedWithNothingWritten) {
  SiteGateway gateway = Site();
  const std::string file =
      TextFile(RunCli({"--lan", gateway.lan(), "--node", "1", "--json", "read"}).out);
  // Drops the frames of the backup's read, so the list compared below holds the refused apply
  // alone.
  gateway.sim().ClearReceived();
  const CliRun run = RunCli({"--lan", gateway.lan(), "--node", "2", "apply", "--from", file});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
  EXPECT_NE(run.OutLines()[1].find("failed: " + file +
                                   " line 1 holds 5 outputs, the node has 2 outputs: nothing "
                                   "written"),
            std::string::npos)
      << run.out;
  // The refused apply still reads the node: three queries, then one OI per output, whose last
  // character is 0x20 plus the index, a space for DO1 and ! for DO2. No OC, OT or OL follows.
  EXPECT_EQ(gateway.sim().Received(),
            (std::vector<std::string>{"02MD", "02OJ", "02OH", "02OI ", "02OI!"}));
  // A backup of fewer outputs goes onto a node with more; the rest keep what they have.
  const std::string two =
      TextFile(RunCli({"--lan", gateway.lan(), "--node", "2", "--json", "read"}).out);
  EXPECT_EQ(RunCli({"--lan", gateway.lan(), "--node", "1", "apply", "--from", two}).status, 0);
  EXPECT_EQ(gateway.sim().Channel(1, 1), kSecond[1]);
  EXPECT_EQ(gateway.sim().Channel(1, 2), kFirst[2]);
}

TEST(CliSiteWork, APlanGoesOverEveryGatewayAtOnceAndItsDryRunOnlyReads) {
  SiteGateway east = Site();
  SiteGateway west = Site();
  // East has two rows with west's between them, and the quoted field carries two settings parted
  // by a space. The # line is no row.
  const std::string plan =
      TextFile("gateway,node,settings\n" + east.lan() + ",1,DO1=off:7:7\n" + west.lan() +
               ",2,\"DO2=on:3:3 DO1=on:4:4\"\n# the second five-output node\n" + east.lan() +
               ",6,DO5=on:9:9\n");
  const CliRun dry = RunCli({"apply", "--plan", plan, "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_FALSE(AnyWrite(east.sim()));
  EXPECT_FALSE(AnyWrite(west.sim()));
  // Each connect takes 3 + 5 = 8 frames: MD, OJ, OH and an OI per output.
  EXPECT_EQ(east.sim().Received().size(), 16u);  // two connects of five outputs
  const std::string out = dry.out;
  EXPECT_NE(out.find(east.lan() + "     1  Non-active  would change DO1=on:5:5 -> DO1=off:7:7\n"),
            std::string::npos)
      << out;
  // The row names DO2 first, yet the changes come out in output order, and each shows the value
  // the node held beside the new one.
  EXPECT_NE(out.find(west.lan() + "     2  Non-active  would change DO1=off:7:8 -> DO1=on:4:4, "
                                  "DO2=on:255:1 -> DO2=on:3:3\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(east.lan() + "     6  Non-active  would change DO5=off:6:6 -> DO5=on:9:9\n"),
            std::string::npos)
      << out;

  // Both gateways' first replies held back: the second gateway is asked while the first waits.
  east.sim().ClearReceived();
  west.sim().ClearReceived();
  // Just the node each gateway is asked for first is delayed: node 1 on east, node 2 on west.
  east.sim().SetReplyDelay(1, 1000ms);
  west.sim().SetReplyDelay(2, 1000ms);
  CliRun run;
  // RunCli returns when the process is done, so it runs on a thread of its own while this one
  // watches the gateways. run may be read only after the join.
  std::thread cli([&] { run = RunCli({"apply", "--plan", plan, "--json"}); });
  EXPECT_TRUE(east.sim().WaitForReceived(1, 5s));
  // 500 ms is shorter than east's 1000 ms delay, so a run that took the gateways one after the
  // other would not have reached west yet.
  EXPECT_TRUE(west.sim().WaitForReceived(1, 500ms));
  east.sim().SetReplyDelay(1, 0ms);
  west.sim().SetReplyDelay(2, 0ms);
  cli.join();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.OutLines().size(), 3u) << run.out;
  // Each row on its own node of its own gateway, and on no other.
  EXPECT_EQ(east.sim().Channel(1, 0), (sim::ChannelState{0, 7, 7}));
  EXPECT_EQ(east.sim().Channel(6, 4), (sim::ChannelState{1, 9, 9}));
  EXPECT_EQ(west.sim().Channel(2, 0), (sim::ChannelState{1, 4, 4}));
  EXPECT_EQ(west.sim().Channel(2, 1), (sim::ChannelState{1, 3, 3}));
  // West's nodes 1 and 6 share their addresses with east's rows, so a row sent to the wrong
  // gateway would show here.
  EXPECT_EQ(west.sim().Channel(1, 0), kFirst[0]);
  EXPECT_EQ(east.sim().Channel(2, 0), kSecond[0]);
  EXPECT_EQ(east.sim().Channel(6, 0), kSecond[0]);
  EXPECT_EQ(west.sim().Channel(6, 4), kSecond[4]);

  // A dry run of plain apply too.
  west.sim().ClearReceived();
  // The plan has already left DO1 of node 2 at on:4:4, so the same setting is no change.
  const CliRun plain =
      RunCli({"--lan", west.lan(), "--node", "2", "apply", "--dry-run", "DO1=on:4:4"});
  EXPECT_NE(plain.out.find("     2  Non-active  nothing would change"), std::string::npos)
      << plain.out;
  EXPECT_FALSE(AnyWrite(west.sim()));
}

TEST(CliSiteWork, AMalformedFileIsRefusedByLineBeforeAnythingIsSent) {
  SiteGateway gateway = Site();
  const std::string lan = gateway.lan();
  const std::string good =
      R"({"node":1,"ok":true,"settings":[{"output":"DO1","enabled":true,"on_time":5,"off_time":5}]})";
  const struct {
    const char* option;
    std::string text;
    std::string why;  // after the file's name
  } cases[] = {
      {"--from", good + "\n{\"node\":2,", " line 2: not JSON"},
      {"--from", good + "\n[" + good + "]", " line 2: not a JSON object as read --json prints"},
      {"--from", "\n" + good + "\n" + good, " line 3: node 1 a second time"},
      {"--from",
       R"({"node":1,"ok":true,"settings":[{"output":"DO1","enabled":true,"on_time":0,"off_time":5}]})",
       " line 1: DO1: 1-255の範囲で設定してください。"},
      {"--from",
       R"({"node":1,"ok":true,"settings":[{"output":"DO2","enabled":true,"on_time":1,"off_time":5}]})",
       " line 1: output 1 of \"settings\" is not DO1"},
      {"--from",
       R"({"node":1,"ok":true,"settings":[{"output":"DO1","enabled":1,"on_time":1,"off_time":5}]})",
       " line 1: DO1 needs \"enabled\" true or false and whole \"on_time\" and \"off_time\""},
      {"--from", R"({"node":1,"ok":"yes"})", " line 1: \"ok\" is not true or false"},
      {"--from", R"({"node":255,"ok":true,"settings":[]})",
       " line 1: \"node\" is not an address from 0 to 254"},
      {"--from",
       R"({"node":1,"ok":true,"settings":[{"output":"DO1","enabled":true,"on_time":1,"off_time":5,"x":0}]})",
       " line 1: DO1 has other keys than output, enabled, on_time and off_time"},
      {"--from", R"({"node":1,"ok":true,"settings":[]})",
       " line 1: \"settings\" is not a list of 1 to 5 outputs"},
      {"--from", R"({"node":1,"ok":true,"written":[]})",
       " line 1: \"written\" is not a key of read --json"},
      {"--from", "", ": no node to restore"},
      {"--plan", lan + ",1,DO1=on:1:1\n",
       " line 1: the header \"gateway,node,settings\" must come first, not \"" + lan +
           ",1,DO1=on:1:1\""},
      {"--plan", "gateway,node,settings\n" + lan + ",1\n",
       " line 2: 2 fields, not the 3 of \"gateway,node,settings\""},
      {"--plan", "gateway,node,settings\n" + lan + ",1,DO1=on:1:1\n" + lan + ",x,DO1=on:1:1\n",
       " line 3: node \"x\" is not an address from 0 to 254"},
      {"--plan", "gateway,node,settings\n" + lan + ",1,DO1=on:1:1\n" + lan + ",1,DO2=on:1:1\n",
       " line 3: node 1 of " + lan + " a second time"},
      {"--plan", "gateway,node,settings\n" + lan + ",1,DO9=on:1:1\n",
       " line 2: settings \"DO9=on:1:1\": not DOn=on:ON:OFF or DOn=off:ON:OFF with n from 1 to 5"},
      {"--plan", "gateway,node,settings\n" + lan + ",1,\"DO1=on:1:1\n",
       " line 2: a quoted field is not closed"},
      {"--plan",
       "[{\"gateway\":\"" + lan + "\",\"node\":1,\"settings\":\"DO1=on:1:1\"},\n{\"gateway\":1}]",
       " entry 2: no \"node\""},
      {"--plan", "[{\"gateway\":\"" + lan + "\",\n\"node\":1,,", " line 2: not JSON"},
      {"--plan", "[{\"gateway\":\"" + lan + "\",\"node\":\"1\",\"settings\":\"DO1=on:1:1\"}]",
       " entry 1: \"node\" is not a number from 0 to 254"},
      {"--plan", "gateway,node,settings\n" + lan + ",1,\n", " line 2: no settings"},
      {"--plan", "gateway;node;settings\n",
       " line 1: the header \"gateway,node,settings\" must come first, not "
       "\"gateway;node;settings\"; the fields are separated by commas"},
      {"--plan", "gateway,node,settings\n" + lan + ",255,DO1=on:1:1\n",
       " line 2: node \"255\" is not an address from 0 to 254"},
      {"--plan", "[{\"gateway\":\"" + lan + "\",\"node\":1,\"settings\":\"DO1=on:1:1\"},\n[1e400]]",
       " line 2: a number beyond the range of a double"},
      {"--from", good + "\n{\"node\":2,\"ok\":-1e999}",
       " line 2: a number beyond the range of a double"},
      {"--from", R"({"gateway":")" + lan + "\"," + good.substr(1) + "\n" + good,
       " line 2: no \"gateway\", where the lines before name theirs"},
      // The same node of the same gateway, the first time with a zero byte in the host.
      {"--plan",
       "[{\"gateway\":\"127.0.0.1\\u0000" + lan.substr(9) +
           "\",\"node\":1,\"settings\":\"DO1=on:1:1\"},{\"gateway\":\"" + lan +
           "\",\"node\":1,\"settings\":\"DO1=on:2:2\"}]",
       " entry 1: gateway \"127.0.0.1\\x00" + lan.substr(9) +
           "\": holds a control character, \\x00"},
      {"--plan",
       "[{\"gateway\":\"" + lan + "\",\"node\":1,\"settings\":\"DO1=on:1:1\",\"comment\":\"\"}]",
       " entry 1: \"comment\" is not a key of a plan's entry: gateway, node and settings"},
      {"--plan", "gateway,node,settings\n" + lan + ",1,DO1=on:1:1\n/dev/ttyUSB0,1,DO1=on:1:1\n",
       " line 3: gateway \"/dev/ttyUSB0\": a serial port, not a LAN gateway HOST[:PORT]; a USB "
       "gateway is given with --usb DEVICE"},
      // A ^Z after the first row, as a DOS program ends a file.
      {"--plan",
       "gateway,node,settings\r\n" + lan + ",1,DO1=on:1:1\r\n" + lan + "\x1A,2,DO1=on:1:1\r\n",
       " line 3: holds a control character, \\x1A"},
  };
  for (const auto& c : cases) {
    const std::string file = TextFile(c.text);
    SCOPED_TRACE(c.text);
    std::vector<std::string> args{"apply", c.option, file};
    if (std::string(c.option) == "--from") {
      args.insert(args.begin(), {"--lan", lan});
    }
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tickwell-cli: " + file + c.why + " (see --help)\n");
  }
  const CliRun missing = RunCli({"--lan", lan, "apply", "--from", "/nonexistent/backup.json"});
  EXPECT_EQ(missing.err,
            "tickwell-cli: /nonexistent/backup.json: cannot be opened (No such file or "
            "directory) (see --help)\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--lan", lan, "apply", "--plan", TextFile("gateway,node,settings\n")},
           {"--lan", lan, "--node", "1", "apply", "DO1=on:1:1", "--from", TextFile(good)},
           {"--lan", lan, "--node", "1,2", "apply", "--from", TextFile(good)},
           // An empty name, as an unset variable gives, is no file to read.
           {"--lan", lan, "--node", "1", "apply", "--from", ""},
           {"apply", "--plan", ""},
       }) {
    EXPECT_EQ(RunCli(args).status, 2) << args[args.size() - 2];
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(gateway.sim().Received().empty());
}

}  // namespace
}  // namespace tickwell::test
