// The forms of tickwell-cli's input and output that need no gateway: the progress line, CSV
// fields and a site's plan.
#include <gtest/gtest.h>

#include "cli/csv.h"
#include "cli/gateway_address.h"
#include "cli/plan.h"
#include "cli/progress.h"

namespace tickwell::cli {
namespace {

using namespace std::chrono_literals;

// The time left is the elapsed time per finished item times the items still to do, rounded up to a
// whole second. For 200 of 255 in 40000 ms that is 200 ms each, and 55 more make exactly 11 s.
// With nothing done there is no pace yet, and with everything done nothing is left, so both cases
// drop the last part.
TEST(Progress, SaysDoneFoundAndTheTimeLeftAtThePaceSoFar) {
  const struct {
    bool scan;
    size_t done, total, good;
    std::chrono::milliseconds elapsed;
    const char* text;
  } cases[] = {
      {true, 0, 255, 0, 0ms, "0/255 addresses, 0 found"},
      // 254 more at 200 ms each: 50.8 s, rounded up.
      {true, 1, 255, 0, 200ms, "1/255 addresses, 0 found, about 51 s left"},
      {true, 200, 255, 3, 40000ms, "200/255 addresses, 3 found, about 11 s left"},
      {false, 3, 4, 2, 3000ms, "3/4 nodes, 2 fine, about 1 s left"},
      {false, 4, 4, 4, 3000ms, "4/4 nodes, 4 fine"},
      {false, 1, 9, 1, 1ms, "1/9 nodes, 1 fine, about 1 s left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Progress::Text(c.scan, c.done, c.total, c.good, c.elapsed), c.text);
  }
}

// A round trip through CsvJoined and CsvFields. The awkward cases are the empty last field, which
// must not be lost, and the single empty field, which must come back as one field rather than
// none.
TEST(Csv, FieldsComeBackAsTheyWereJoined) {
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", ""},
      {"DO1=on:1:1 DO2=off:2:2", "x,y", "say \"hi\""},
      {""},
      {"通信エラー : 2", "line\nend"},
  };
  for (const auto& fields : cases) {
    const Parsed<std::vector<std::string>> back = CsvFields(CsvJoined(fields));
    EXPECT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value, fields) << CsvJoined(fields);
  }
  EXPECT_EQ(CsvJoined({"x,y", "q\""}), "\"x,y\",\"q\"\"\"");
  // A quote left open, text after a closing quote, and a quote inside a field that did not begin
  // with one.
  for (const char* bad : {"\"open", "\"a\"b,c", "a\"b"}) {
    EXPECT_FALSE(CsvFields(bad).ok()) << bad;
  }
}

// "HOST:PORT node DOn=..." for each node of each gateway, in the plan's order.
std::vector<std::string> Rows(const std::vector<GatewayWork>& plan) {
  std::vector<std::string> rows;
  for (const GatewayWork& gateway : plan) {
    for (const NodeWork& node : gateway.nodes) {
      std::string row = GatewayName(gateway.gateway) + " " + std::to_string(node.node);
      for (int k = 0; k < kMaxOutputs; ++k) {
        // An entry without a value is an output the row did not name. The index counts from 0, so
        // k = 0 is written as DO1.
        if (node.settings[k]) {
          row.append(" ").append(SettingWord(k, *node.settings[k]));
        }
      }
      rows.push_back(row);
    }
  }
  return rows;
}

TEST(Plan, CsvAndJsonGiveEachGatewayItsRowsInOrder) {
  const std::vector<std::string> expected = {"10.0.0.1:10003 254 DO1=on:10:20 DO2=off:5:5",
                                             "10.0.0.1:10003 0 DO5=on:1:255",
                                             "10.0.0.2:9000 3 DO3=off:7:7"};
  const std::string csv =
      "# site A\r\ngateway,node,settings\r\n10.0.0.1,254,DO1=on:10:20 DO2=off:5:5\r\n\r\n"
      "10.0.0.2:9000,3,\"DO3=off:7:7\"\r\n10.0.0.1:10003,0,DO5=on:1:255\r\n";
  const std::string json =
      R"([{"gateway":"10.0.0.1","node":254,"settings":"DO1=on:10:20 DO2=off:5:5"},)"
      R"({"node":3,"gateway":"10.0.0.2:9000","settings":"DO3=off:7:7"},)"
      R"({"gateway":"10.0.0.1:10003","node":0,"settings":" DO5=on:1:255 "}])";
  // Both texts go in with the same arguments, so ParsePlan has to tell CSV from JSON by the text
  // itself.
  for (const std::string& text : {csv, json}) {
    const Parsed<std::vector<GatewayWork>> plan = ParsePlan(text, "site");
    ASSERT_TRUE(plan.ok()) << plan.error;
    EXPECT_EQ(plan.value.size(), 2u);
    EXPECT_EQ(Rows(plan.value), expected) << text;
  }
}

}  // namespace
}  // namespace tickwell::cli
