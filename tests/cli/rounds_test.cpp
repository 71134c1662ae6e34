// read --every against a gateway that goes away and comes back: the real simulator, the real
// tickwell-cli process.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

constexpr char kNode1[] = "DO1=on:5:5 DO2=off:10:20 DO3=on:3:12 DO4=off:30:30 DO5=on:1:9";

std::vector<sim::NodeConfig> Node1() {
  return {SiteNode(1, 1, {{{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}})};
}

// A simulated gateway, node 1 behind it, that goes away and comes back on the same loopback port.
class ComingBack {
 public:
  ComingBack() { Up(); }
  void Up() {
    sim_ = std::make_unique<sim::Simulator>(sim::SimulatorOptions{
        .listen_host = "127.0.0.1", .listen_port = port_, .pty = false, .nodes = Node1()});
    ASSERT_EQ(sim_->Start(), 0);
    port_ = sim_->port();
  }
  // Its clients see the end of the stream; the port refuses until the next Up.
  void Down() { sim_.reset(); }
  sim::Simulator& sim() { return *sim_; }
  std::string lan() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  uint16_t port_ = 0;
  std::unique_ptr<sim::Simulator> sim_;
};

// The plain output's lines of each round, after its "round N at" line, those of gateway alone.
std::vector<std::vector<std::string>> RoundLines(const CliRun& run, const std::string& gateway) {
  std::vector<std::vector<std::string>> rounds;
  for (const std::string& line : run.OutLines()) {
    if (line.starts_with("round ")) {
      rounds.emplace_back();
    } else if (!rounds.empty() && line.starts_with(gateway + " ")) {
      rounds.back().push_back(line);
    }
  }
  return rounds;
}

TEST(CliRounds, AGatewayThatStartsLateIsReadFromTheRoundAfter) {
  ComingBack late;
  late.Down();
  SiteGateway steady(Node1());
  CliProcess cli({"--lan", late.lan(), "--lan", steady.lan(), "--node", "1", "--verbose", "read",
                  "--every", "300", "--count", "3"});
  ASSERT_TRUE(cli.ReadOutLine().starts_with("GATEWAY"));
  ASSERT_TRUE(cli.ReadOutLine().starts_with("round 1 at "));
  // Both gateways' opens start together; the steady one's first frame follows its 100 ms wait for
  // a quiet line, by when the late one's connect has been refused and waits out its 3 s. The
  // gateway comes up within it.
  ASSERT_TRUE(steady.sim().WaitForReceived(1, 10s));
  late.Up();
  const CliRun run = cli.Wait();
  EXPECT_EQ(run.status, 1) << run.err;

  const std::string node = "     1  ";
  const auto rounds = RoundLines(run, late.lan());
  ASSERT_EQ(rounds.size(), 3u) << run.out;
  ASSERT_EQ(rounds[0].size(), 1u) << run.out;
  EXPECT_NE(rounds[0][0].find(node + "failed: 通信エラー : 20003(タイムアウト) (" + late.lan() +
                              ": Connection refused)"),
            std::string::npos)
      << run.out;
  // Each round after opens the link again, and the gateway that has come up is read.
  EXPECT_EQ(rounds[1], (std::vector<std::string>{
                           late.lan() + "        opening the link again: the last open failed",
                           late.lan() + node + "Non-active  " + kNode1}))
      << run.out;
  EXPECT_EQ(rounds[2], std::vector<std::string>{late.lan() + node + "Non-active  " + kNode1})
      << run.out;
  // The gateway that was there all along is read in every round over its first link.
  const auto steady_rounds = RoundLines(run, steady.lan());
  ASSERT_EQ(steady_rounds.size(), 3u);
  for (const auto& lines : steady_rounds) {
    EXPECT_EQ(lines, std::vector<std::string>{steady.lan() + node + "Non-active  " + kNode1})
        << run.out;
  }
  // The trace says why, once.
  EXPECT_EQ(Count(run.err, " opening the link again"), 1u) << run.err;
  std::string note = "\n";
  note.append(late.lan()).append(" the last open failed; opening the link again\n");
  EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with(
      "\ntickwell-cli: 3 rounds, 1 failed read\n"
      "tickwell-cli: 1 of 3 rounds failed on " +
      late.lan() + "\ntickwell-cli: 0 of 3 rounds failed on " + steady.lan() + "\n"))
      << run.err;
}

TEST(CliRounds, AGatewayThatRestartsIsReadAgainInTheNextRound) {
  ComingBack gateway;
  CliProcess cli(
      {"--lan", gateway.lan(), "--node", "1", "--json", "read", "--every", "600", "--count", "5"});
  std::vector<nlohmann::json> lines;
  const auto next_line = [&] {
    const std::string line = cli.ReadOutLine(5s);
    lines.push_back(line.empty() ? nlohmann::json() : nlohmann::json::parse(line));
    return !line.empty();
  };
  ASSERT_TRUE(next_line());
  // Round 2 finds node 1 slow: the gateway restarts while its first exchange waits.
  gateway.sim().SetReplyDelay(1, 2000ms);
  ASSERT_TRUE(gateway.sim().WaitForReceived(9, 5s));  // round 1's 8 frames and round 2's "MD"
  gateway.Down();
  const auto gone = std::chrono::steady_clock::now();
  gateway.Up();
  ASSERT_TRUE(next_line());
  // At once, not after the 10 s exchange budget nor when the reply was due.
  EXPECT_LT(std::chrono::steady_clock::now() - gone, 1s);
  ASSERT_TRUE(next_line());
  // And once more between rounds 3 and 4.
  gateway.Down();
  gateway.Up();
  ASSERT_TRUE(next_line());
  ASSERT_TRUE(next_line());
  const CliRun run = cli.Wait();
  EXPECT_EQ(run.status, 1) << run.err;

  const struct {
    bool ok;
    bool reopened;
  } expected[] = {{true, false}, {false, false}, {true, true}, {true, true}, {true, false}};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("round " + std::to_string(i + 1) + ": " + lines[i].dump());
    EXPECT_EQ(lines[i]["round"], i + 1);
    EXPECT_EQ(lines[i]["ok"], expected[i].ok);
    EXPECT_EQ(lines[i]["reopened"], expected[i].reopened);
    if (expected[i].ok) {
      EXPECT_EQ(lines[i]["settings"][4]["off_time"], 9);
    }
  }
  EXPECT_EQ(lines[1]["error"],
            "the link was lost: 通信エラー : 20000 (the gateway closed the connection)");
  EXPECT_EQ(run.err,
            "tickwell-cli: 5 rounds, 1 failed read\ntickwell-cli: 1 of 5 rounds failed on " +
                gateway.lan() + "\n");
}

}  // namespace
}  // namespace tickwell::test
