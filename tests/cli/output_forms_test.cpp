// The forms of tickwell-cli's output that need no gateway: the progress line and CSV fields.
#include <gtest/gtest.h>

#include "cli/csv.h"
#include "cli/progress.h"

namespace tickwell::cli {
namespace {

using namespace std::chrono_literals;

// The rounding is upwards so that a short rest still shows: 8 nodes at 1 ms each are 8 ms and read
// as about 1 s. The scan flag picks the nouns, addresses found or nodes fine.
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

// Commas, quotes and line ends inside a field have to survive the trip, as does text outside
// ASCII.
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
  // A field with a comma or a quote is wrapped in quotes and its own quotes are doubled, so q"
  // takes up five characters.
  EXPECT_EQ(CsvJoined({"x,y", "q\""}), "\"x,y\",\"q\"\"\"");
  // Malformed quoting is an error, not a best guess at the fields.
  for (const char* bad : {"\"open", "\"a\"b,c", "a\"b"}) {
    EXPECT_FALSE(CsvFields(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace tickwell::cli
