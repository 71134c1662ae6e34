// What the line of a node that apply wrote says when the write or its read-back fails, held
// against what the simulated gateway holds; and the written nodes whose lines standard output
// lost. The real tickwell-cli process against the real simulator.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

const std::array<sim::ChannelState, 5> kBefore = {
    {{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};
// Every output other than before, its enable flag too but for DO1's.
constexpr char kWords[] = "DO1=on:68:73 DO2=on:11:12 DO3=off:13:14 DO4=on:15:16 DO5=off:17:18";
const std::array<sim::ChannelState, 5> kWritten = {
    {{1, 68, 73}, {1, 11, 12}, {0, 13, 14}, {1, 15, 16}, {0, 17, 18}}};

nlohmann::json OutputJson(int channel, const sim::ChannelState& state) {
  return {{"output", "DO" + std::to_string(channel + 1)},
          {"enabled", state.enabled != 0},
          {"on_time", state.on_time},
          {"off_time", state.off_time}};
}

// The output of a step's name, "DO3" -> 2; -1 for "OC".
int Output(const nlohmann::json& step) {
  const std::string name = step.get<std::string>();
  return name == "OC" ? -1 : name[2] - '1';
}

TEST(CliWrittenLines, AWriteOrReadBackThatFailsPartWayClaimsNothingTheNodeMayNotHold) {
  const std::string kTimeout = "通信エラー : 20003(タイムアウト) (no answer within 300 ms)";
  const struct {
    int answered;  // frames node 1 answers: its connect takes 8, "OC" and each "OT" 6, then
                   // the read-back 7
    std::string error;
    const char* steps;
  } cases[] = {
      {8, kTimeout, "; unanswered OC; not written DO1 DO2 DO3 DO4 DO5"},
      {10, kTimeout, "; written OC DO1; unanswered DO2; not written DO3 DO4 DO5"},
      {14, "read-back: " + kTimeout, "; written OC DO1 DO2 DO3 DO4 DO5"},
      // DO1's times read back, not DO2's.
      {17, "read-back: " + kTimeout, "; written OC DO1 DO2 DO3 DO4 DO5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answered) + " answered");
    for (const bool json : {false, true}) {
      SiteGateway gateway({SiteNode(1, 1, kBefore)});
      gateway.sim().SetAnswerLimit(1, c.answered);
      std::vector<std::string> args{"--lan", gateway.lan(), "--node", "1", "--timeout", "300"};
      if (json) {
        args.push_back("--json");
      }
      args.insert(args.end(), {"apply", kWords});
      const CliRun run = RunCli(args);
      EXPECT_EQ(run.status, 1);
      if (!json) {
        ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
        EXPECT_EQ(run.OutLines()[1], gateway.lan() + "     1  failed: " + c.error + c.steps);
        continue;
      }
      ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
      const nlohmann::json line = nlohmann::json::parse(run.OutLines()[0]);
      EXPECT_EQ(line["error"], c.error);
      // What the line gives as the node's is the node's; here nothing is known.
      if (line.contains("settings")) {
        for (int k = 0; k < 5; ++k) {
          EXPECT_EQ(line["settings"][k], OutputJson(k, gateway.sim().Channel(1, k))) << line;
        }
      }
      EXPECT_FALSE(line.contains("settings")) << line;
      EXPECT_FALSE(line.contains("running")) << line;
      // Each output written holds what was written, each not written its times of before.
      const bool flags_written = !line["written"].empty();
      for (const nlohmann::json& step : line["written"]) {
        if (const int k = Output(step); k >= 0) {
          EXPECT_EQ(gateway.sim().Channel(1, k), kWritten[k]) << step;
        }
      }
      for (const nlohmann::json& step : line["not_written"]) {
        const int k = Output(step);
        sim::ChannelState expected = kBefore[k];
        expected.enabled = flags_written ? kWritten[k].enabled : kBefore[k].enabled;
        EXPECT_EQ(gateway.sim().Channel(1, k), expected) << step;
      }
      EXPECT_EQ(line["written"].size() + line["unanswered"].size() + line["not_written"].size(), 6u)
          << line;
    }
  }
}

TEST(CliWrittenLines, AReadBackThatDiffersNamesEveryOutputThatTheNodeDidNotKeep) {
  SiteGateway gateway({SiteNode(1, 1, kBefore)});
  gateway.sim().SetIgnoresTimes(1, true);
  const struct {
    const char* words;
    const char* error;
  } cases[] = {
      {"DO1=on:10:20", "read back DO1=on:5:5 after writing DO1=on:10:20"},
      {"DO5=off:2:3", "read back DO5=off:1:9 after writing DO5=off:2:3"},
      {"DO1=on:10:20 DO3=on:3:12 DO5=off:2:3",
       "read back DO1=on:5:5 after writing DO1=on:10:20, DO5=off:1:9 after writing DO5=off:2:3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    const CliRun run = RunCli({"--lan", gateway.lan(), "--node", "1", "apply", c.words});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.OutLines().size(), 2u) << run.out;
    EXPECT_EQ(run.OutLines()[1],
              gateway.lan() + "     1  failed: " + c.error + "; written OC DO1 DO2 DO3 DO4 DO5");
  }
  // As JSON, the settings read back: the node's own.
  const CliRun run = RunCli(
      {"--lan", gateway.lan(), "--node", "1", "--json", "apply", "DO1=on:10:20 DO5=off:2:3"});
  ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
  const nlohmann::json line = nlohmann::json::parse(run.OutLines()[0]);
  ASSERT_EQ(line["settings"].size(), 5u) << line;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(line["settings"][k], OutputJson(k, gateway.sim().Channel(1, k))) << line;
  }
  EXPECT_EQ(line["written"], nlohmann::json::parse(R"(["OC","DO1","DO2","DO3","DO4","DO5"])"));
}

TEST(CliWrittenLines, TheNodesWrittenWhoseLinesStandardOutputLostAreNamed) {
  // As `apply --plan FILE | head -1`: the reader takes the header and leaves.
  SiteGateway gateway({SiteNode(1, 1, kBefore), SiteNode(2, 1, kBefore)});
  const std::string plan = TextFile("gateway,node,settings\n" + gateway.lan() + ",1,DO1=on:7:7\n" +
                                    gateway.lan() + ",2,DO1=on:7:7\n");
  // Node 1's line comes once the reader has gone.
  gateway.sim().SetReplyDelay(1, 300ms);
  CliProcess cli({"apply", "--plan", plan});
  EXPECT_EQ(cli.ReadOutLine().find("GATEWAY"), 0u);
  ASSERT_TRUE(gateway.sim().WaitForReceived(1, 10s));
  cli.CloseOut();
  gateway.sim().SetReplyDelay(1, 0ms);
  const CliRun run = cli.Wait();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tickwell-cli: cannot write to standard output (Broken pipe): nothing more was sent\n"
            "tickwell-cli: written but not reported: " +
                gateway.lan() + " node 1\n");
  EXPECT_EQ(gateway.sim().Channel(1, 0), (sim::ChannelState{1, 7, 7}));
  // The run stopped before node 2, which was not written and is not named.
  EXPECT_EQ(gateway.sim().Channel(2, 0), kBefore[0]);
}

}  // namespace
}  // namespace tickwell::test
