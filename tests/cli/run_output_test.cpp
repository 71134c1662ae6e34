// tickwell-cli's progress, CSV and repeated reads, run as a process against the simulated gateway.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "cli/csv.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

// Node 1 with five outputs, node 2 with two, node 3 silent.
SiteGateway Site() {
  return SiteGateway(
      {SiteNode(1, 1, {{{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}}),
       SiteNode(2, 8, {{{0, 7, 8}, {1, 255, 1}}}), SiteNode(3, 1, {})});
}

TEST(CliRunOutput, ProgressIsDrawnOnlyOnATerminal) {
  SiteGateway gateway = Site();
  gateway.sim().SetSilent(3, true);
  const std::vector<std::string> scan{"--lan", gateway.lan(), "--node", "0:5", "scan"};
  const CliRun drawn = CliProcess(scan, CliOutput::kPipe, CliError::kTerminal).Wait();
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  // Each address done redraws the line once half a second has gone: not after the link's open
  // (100 ms) and silent address 0 (200 ms), but after the silent 3 and 4, with the time left while
  // some remain.
  EXPECT_EQ(drawn.err.find("2/6"), std::string::npos) << drawn.err;
  EXPECT_NE(drawn.err.find("5/6 addresses, 2 found, about 1 s left"), std::string::npos)
      << drawn.err;
  EXPECT_NE(drawn.err.find("6/6 addresses, 2 found"), std::string::npos) << drawn.err;
  // And is blanked out at the end, so that the terminal keeps only the final lines.
  const std::string last = "6/6 addresses, 2 found";
  EXPECT_TRUE(drawn.err.ends_with(last + "\r" + std::string(last.size(), ' ') + "\r")) << drawn.err;
  EXPECT_EQ(drawn.out.find('\r'), std::string::npos);
  EXPECT_EQ(drawn.OutLines().back(), "2 of 6 addresses answered");

  // Where both go to the terminal, each final line takes the progress line's place.
  const CliRun shared = CliProcess(scan, CliOutput::kWithError, CliError::kTerminal).Wait();
  EXPECT_NE(shared.err.find(last + "\r" + std::string(last.size(), ' ') +
                            "\r2 of 6 addresses answered\n" + last),
            std::string::npos)
      << shared.err;

  const CliRun piped = CliProcess(scan).Wait();
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, drawn.out);
  std::vector<std::string> quiet = scan;
  quiet.insert(quiet.begin(), "--quiet");
  EXPECT_EQ(CliProcess(quiet, CliOutput::kPipe, CliError::kTerminal).Wait().err, "");
}

std::vector<std::vector<std::string>> CsvRows(const CliRun& run) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : run.OutLines()) {
    const auto fields = cli::CsvFields(line);
    EXPECT_TRUE(fields.ok()) << line << ": " << fields.error;
    rows.push_back(fields.value);
  }
  return rows;
}

TEST(CliRunOutput, CsvParsesBackWithOneHeaderAndALinePerNode) {
  SiteGateway gateway = Site();
  gateway.sim().SetSilent(3, true);
  const struct {
    const char* command;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // after the gateway
  } cases[] = {
      {"read",
       {"gateway", "node", "ok", "error", "running", "DO1", "DO2", "DO3", "DO4", "DO5"},
       {{"2", "true", "", "false", "off:7:8", "on:255:1", "", "", ""},
        {"3", "false", "通信エラー : 20003(タイムアウト) (no answer within 200 ms)", "", "", "", "",
         "", ""},
        {"1", "true", "", "false", "on:5:5", "off:10:20", "on:3:12", "off:30:30", "on:1:9"}}},
      {"identify",
       {"gateway", "node", "ok", "error", "model", "model_code", "extended_code", "id", "outputs"},
       {{"2", "true", "", "KX-108", "8", "0", "2", "2"},
        {"3", "false", "通信エラー : 20003(タイムアウト) (no answer within 200 ms)", "", "", "", "",
         ""},
        {"1", "true", "", "KX-101", "1", "0", "1", "5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CliRun run =
        RunCli({"--lan", gateway.lan(), "--node", "2,3,1", "--timeout", "200", "--csv", c.command});
    EXPECT_EQ(run.status, 1) << run.err;
    const auto rows = CsvRows(run);
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(rows[0], c.header);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::vector<std::string> expected{gateway.lan()};
      expected.insert(expected.end(), c.rows[i].begin(), c.rows[i].end());
      EXPECT_EQ(rows[i + 1], expected);
    }
  }
  // A scan has the addresses that answered, and no count line.
  const auto scan = CsvRows(RunCli({"--lan", gateway.lan(), "--node", "1:3", "--csv", "scan"}));
  ASSERT_EQ(scan.size(), 3u);
  EXPECT_EQ(scan[2][1], "2");
  // Only where a table of nodes is printed.
  EXPECT_EQ(RunCli({"--lan", gateway.lan(), "--node", "1", "--csv", "start"}).status, 2);
  EXPECT_EQ(RunCli({"--lan", gateway.lan(), "--node", "1", "--csv", "--json", "read"}).status, 2);
  EXPECT_FALSE(AnyWrite(gateway.sim()));
}

std::chrono::system_clock::time_point StampTime(const nlohmann::json& line) {
  std::tm parts{};
  const std::string text = line["time"];
  int millis = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &parts.tm_year, &parts.tm_mon,
                        &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis),
            7)
      << text;
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return std::chrono::system_clock::from_time_t(::timegm(&parts)) +
         std::chrono::milliseconds(millis);
}

TEST(CliRunOutput, EveryReadsInRoundsUntilTheStopAndSumsThemUp) {
  SiteGateway gateway = Site();
  gateway.sim().SetSilent(3, true);
  constexpr auto kEvery = 400ms;
  const auto every = [&](const char* period) {
    return std::vector<std::string>{"--lan", gateway.lan(), "--node", "1,3",     "--timeout",
                                    "300",   "--json",      "read",   "--every", period};
  };
  const auto started = std::chrono::system_clock::now();
  CliProcess cli(every("400"));
  std::vector<nlohmann::json> lines;
  std::chrono::system_clock::time_point first_line;
  // Three rounds, and node 1 of the fourth: the stop comes while silent node 3 is asked.
  for (int i = 0; i < 7; ++i) {
    const std::string line = cli.ReadOutLine(5s);
    ASSERT_FALSE(line.empty()) << "line " << i;
    lines.push_back(nlohmann::json::parse(line));
    first_line = i == 0 ? std::chrono::system_clock::now() : first_line;
  }
  // The time is the clock's when the round began, to the millisecond.
  EXPECT_GE(StampTime(lines[0]), std::chrono::floor<std::chrono::milliseconds>(started));
  EXPECT_LE(StampTime(lines[0]), first_line);
  cli.Signal(SIGINT);
  const CliRun run = cli.Wait();
  EXPECT_EQ(run.status, 130) << run.err;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(lines[i]["round"], i / 2 + 1);
    EXPECT_EQ(lines[i]["node"], i % 2 == 0 ? 1 : 3);
    EXPECT_EQ(lines[i]["ok"], i % 2 == 0);
  }
  // A round begins every period from the one before, not a period after its end.
  const auto period = (StampTime(lines[6]) - StampTime(lines[0])) / 3;
  EXPECT_GE(period, kEvery - 5ms);
  EXPECT_LT(period, kEvery + 150ms);
  // The read that the stop cut short is not a failure of the node.
  EXPECT_TRUE(
      run.err.starts_with("tickwell-cli: 4 rounds, 3 failed reads\ntickwell-cli: 3 of 4 "
                          "rounds failed on " +
                          gateway.lan() + "\n"))
      << run.err;
  EXPECT_NE(run.err.find("stopped by SIGINT"), std::string::npos) << run.err;

  // A stop between rounds ends the wait for the next at once.
  CliProcess waiting(every("5000"));
  ASSERT_FALSE(waiting.ReadOutLine(5s).empty());
  ASSERT_FALSE(waiting.ReadOutLine(5s).empty());
  const auto signalled = std::chrono::steady_clock::now();
  waiting.Signal(SIGINT);
  const CliRun stopped = waiting.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_TRUE(stopped.err.starts_with("tickwell-cli: 1 round, 1 failed read\n")) << stopped.err;

  // --count ends it by itself, the status that of the reads.
  const CliRun counted =
      RunCli({"--lan", gateway.lan(), "--node", "1", "read", "--every", "50", "--count", "2"});
  EXPECT_EQ(counted.status, 0) << counted.err;
  EXPECT_EQ(counted.err,
            "tickwell-cli: 2 rounds, 0 failed reads\ntickwell-cli: 0 of 2 rounds "
            "failed on " +
                gateway.lan() + "\n");
  const std::vector<std::string> out = counted.OutLines();
  ASSERT_EQ(out.size(), 5u) << counted.out;
  EXPECT_TRUE(out[1].starts_with("round 1 at ")) << out[1];
  EXPECT_TRUE(out[3].starts_with("round 2 at ")) << out[3];
  // As CSV, the round and its time first and whether the link was opened again last, so that the
  // columns of a single read keep their places.
  const auto csv = CsvRows(RunCli(
      {"--lan", gateway.lan(), "--node", "2", "--csv", "read", "--every", "50", "--count", "2"}));
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0],
            (std::vector<std::string>{"round", "time", "gateway", "node", "ok", "error", "running",
                                      "DO1", "DO2", "DO3", "DO4", "DO5", "reopened"}));
  for (size_t i = 1; i < csv.size(); ++i) {
    EXPECT_EQ(csv[i][0], std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(csv[i].begin() + 2, csv[i].end()),
              (std::vector<std::string>{gateway.lan(), "2", "true", "", "false", "off:7:8",
                                        "on:255:1", "", "", "", "false"}));
  }
  EXPECT_EQ(RunCli({"--lan", gateway.lan(), "--node", "1", "read", "--count", "2"}).status, 2);
}

}  // namespace
}  // namespace tickwell::test
