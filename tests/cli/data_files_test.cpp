// The files that sites bring, as the programs that make them save them (files/): each read
// into the same plan or backup, or refused in one line that shows no control byte; and the
// reader's parts on their own: line ends, UTF-16, the escaping of texts in messages.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli/data_file.h"
#include "cli/gateway_address.h"
#include "cli/json_text.h"
#include "cli/node_work.h"
#include "cli/options.h"
#include "cli/utf16_text.h"
#include "command_line/shown_text.h"

namespace tickwell::cli {
namespace {

std::string Fixture(const std::string& name) {
  return std::string(TICKWELL_CLI_FILES) + "/" + name;
}

// The work, one node a line: "10.0.0.5:10003 1 DO1=on:10:20 DO2=off:5:5".
std::vector<std::string> Described(const RunWork& work) {
  std::vector<std::string> lines;
  for (const GatewayWork& gateway : work.gateways) {
    for (const NodeWork& node : gateway.nodes) {
      std::string line = GatewayName(gateway.gateway) + " " + std::to_string(node.node);
      for (size_t k = 0; k < node.settings.size(); ++k) {
        if (node.settings[k]) {
          line.append(" ").append(SettingWord(static_cast<int>(k), *node.settings[k]));
        }
      }
      lines.push_back(line);
    }
  }
  return lines;
}

Parsed<RunWork> PlanOf(const std::string& name) {
  Options options;
  options.command = Command::kApply;
  options.plan_file = Fixture(name);
  return WorkOf(options);
}

TEST(SiteFiles, EachProgramsPlanIsReadIntoTheSamePlan) {
  const std::vector<std::string> plan = {"10.0.0.5:10003 1 DO1=on:10:20 DO2=off:5:5",
                                         "10.0.0.6:10003 254 DO1=on:3:3"};
  for (const char* name : {"excel-csv-utf8.csv", "libreoffice-quoted.csv", "old-mac-cr.csv",
                           "powershell5-utf8.json", "powershell5-utf16.json"}) {
    const Parsed<RunWork> work = PlanOf(name);
    ASSERT_TRUE(work.ok()) << name << ": " << work.error;
    EXPECT_EQ(Described(work.value), plan) << name;
  }
  // ConvertTo-Json writes a list of one row as the row alone.
  const Parsed<RunWork> one = PlanOf("powershell5-one-row.json");
  ASSERT_TRUE(one.ok()) << one.error;
  EXPECT_EQ(Described(one.value), std::vector<std::string>{plan[0]});
}

TEST(SiteFiles, ABackupAsLinesReindentedOrInAListIsTheSameBackup) {
  Options options;
  options.command = Command::kApply;
  options.gateways = {LanEndpoint{"10.0.0.5", "10003"}};
  for (const char* name : {"backup-lines.json", "backup-jq.json", "backup-jq-slurp.json",
                           "backup-powershell5-redirect.json"}) {
    options.from_file = Fixture(name);
    const Parsed<RunWork> work = WorkOf(options);
    ASSERT_TRUE(work.ok()) << name << ": " << work.error;
    EXPECT_EQ(Described(work.value),
              (std::vector<std::string>{"10.0.0.5:10003 1 DO1=on:5:5 DO2=off:10:20",
                                        "10.0.0.5:10003 0 DO1=off:255:1"}))
        << name;
    ASSERT_EQ(work.value.notes.size(), 1u) << name;
    EXPECT_NE(work.value.notes[0].find("node 3 was not read; left out"), std::string::npos);
  }
}

TEST(SiteFiles, WhatNoPlanHoldsIsRefusedInOneLineThatShowsNoControlByte) {
  const struct {
    const char* name;
    std::string says;  // after the file's name: all of it, or for random bytes how it starts
  } cases[] = {
      // Read whole: the row after the ^Z is not lost, the file is refused.
      {"ctrl-z.csv", " line 3: holds a control character, \\x1A"},
      {"zero-in-gateway.json",
       " entry 1: gateway \"10.0.0.5\\x00:10003\": holds a control character, \\x00"},
      {"escape-sequence.csv", " line 2: holds a control character, \\x1B"},
      {"escape-in-settings.json", " entry 1: settings hold a control character, \\x1B"},
      {"random-bytes.bin", " line 1: the header \"gateway,node,settings\" must come first, not \""},
  };
  for (const auto& c : cases) {
    const Parsed<RunWork> work = PlanOf(c.name);
    ASSERT_FALSE(work.ok()) << c.name;
    if (c.says.ends_with('"')) {
      EXPECT_TRUE(work.error.starts_with(Fixture(c.name) + c.says)) << work.error;
      EXPECT_TRUE(work.error.ends_with("...\"")) << work.error;
    } else {
      EXPECT_EQ(work.error, Fixture(c.name) + c.says);
    }
    // Nothing in it that escaping would change: no control character, no byte outside UTF-8.
    EXPECT_EQ(ShownText(work.error), work.error) << c.name;
    EXPECT_LT(work.error.size(), Fixture(c.name).size() + 160) << work.error;
  }
}

TEST(SiteFiles, AFileLargerThan4MiBIsRefused) {
  const std::string name = ::testing::TempDir() + "tickwell-large-plan.csv";
  for (const size_t size : {size_t{4} << 20, (size_t{4} << 20) + 1}) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string blanks(size, ' ');
    std::fwrite(blanks.data(), 1, blanks.size(), file);
    std::fclose(file);
    const Parsed<std::string> text = ReadDataFile(name);
    EXPECT_EQ(text.ok(), size == size_t{4} << 20) << size;
    EXPECT_EQ(text.error, text.ok() ? "" : name + ": larger than 4 MiB");
  }
  std::remove(name.c_str());
}

TEST(DataText, LineEndsOfEveryKindAndTheLineOfAByte) {
  EXPECT_EQ(TextLines("a\r\nb\nc\rd\r\re\n"),
            (std::vector<std::string_view>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(TextLines("a"), (std::vector<std::string_view>{"a"}));
  EXPECT_TRUE(TextLines("").empty());
  const std::string_view text = "a\r\nb\rc\nd";
  EXPECT_EQ(LineNumberAt(text, 0), 1u);
  EXPECT_EQ(LineNumberAt(text, 1), 1u);  // a line's end is its own
  EXPECT_EQ(LineNumberAt(text, 3), 2u);
  EXPECT_EQ(LineNumberAt(text, 5), 3u);
  EXPECT_EQ(LineNumberAt(text, 7), 4u);
}

TEST(DataText, JsonValuesEndWhereTheirBracketsCloseOutsideStrings) {
  const std::string_view text = " {\"a\":\"}\\\"{[\"}\n\t[1,{}] {\"b\":\"\\\\\"}\n{\"c\":";
  const std::vector<JsonPiece> pieces = JsonValues(text);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].at, 1u);
  EXPECT_EQ(pieces[0].text, "{\"a\":\"}\\\"{[\"}");
  EXPECT_EQ(pieces[1].text, "[1,{}]");
  EXPECT_EQ(pieces[2].text, "{\"b\":\"\\\\\"}");
  EXPECT_EQ(pieces[3].text, "{\"c\":");  // not closed: the rest, for the parse to refuse
  EXPECT_TRUE(JsonValues(" \r\n").empty());
}

TEST(DataText, ByteOrderMarksAreLeftOutAndUtf16IsTakenAsItsText) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"\xEF\xBB\xBFgateway", "gateway"},
      {std::string("\xFF\xFEg\0\x1F\x90", 6), "g\xE9\x80\x9F"},  // U+901F, little-endian
      {std::string("\xFE\xFF\0g\xD8\x3D\xDE\x00", 8), "g\xF0\x9F\x98\x80"},  // a surrogate pair
      {"plain\tand\r\nends", "plain\tand\r\nends"},
  };
  for (const auto& c : cases) {
    const Parsed<std::string> text = DataText(c.bytes, "f");
    EXPECT_TRUE(text.ok()) << text.error;
    EXPECT_EQ(text.value, c.text);
  }
  for (const std::string& refused :
       {std::string("\xFF\xFEg", 3), std::string("\xFF\xFE\x00\xDC", 4),
        std::string("\xFE\xFF\xD8\x3D\0g", 6)}) {
    EXPECT_EQ(DataText(refused, "f").error.find("f: not the UTF-16 text that its byte order mark"),
              0u)
        << DataText(refused, "f").error;
  }
  EXPECT_EQ(DataText(std::string("a\nb\0", 4), "f").error,
            "f line 2: holds a zero byte: not a text file in UTF-8");
  EXPECT_EQ(DataText("a\n\x7F", "f").error, "f line 2: holds a control character, \\x7F");
}

TEST(ShownText, ControlsMarksAndBytesOutsideUtf8AreEscapedTheRestKept) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain 通信エラー 😀", "plain 通信エラー 😀"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last
      {"a\r\n\tb", "a\\r\\n\\tb"},
      {std::string("\0\x1B[2J\x7F", 6), "\\x00\\x1B[2J\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},  // the one-character CSI
      {"\xEF\xBB\xBFgateway", "\\uFEFFgateway"},
      {"\xE2\x80\xAE"
       "txt.exe",
       "\\u202Etxt.exe"},
      {"\xE2\x80\xA8", "\\u2028"},
      {"\x80\xFF\xC0\xAF", "\\x80\\xFF\\xC0\\xAF"},  // a lone continuation, an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xE9\x80", "\\xE9\\x80"},                    // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.shown;
  }
  EXPECT_EQ(ShownText("abcdef", 3), "abc...");
  EXPECT_EQ(ShownText("abc", 3), "abc");
  EXPECT_EQ(ShownText("a\x1B\x1B", 9), "a\\x1B\\x1B");
  EXPECT_EQ(ShownText("a\x1B\x1B", 8), "a\\x1B...");
  EXPECT_EQ(ShownText("通信エラー", 2), "通信...");
}

TEST(Utf16Text, EachLengthOfUtf8AtItsBounds) {
  const struct {
    std::string units;  // little-endian
    std::string text;
  } cases[] = {
      {std::string("\x7F\0", 2), "\x7F"},
      {std::string("\x80\0", 2), "\xC2\x80"},
      {std::string("\xFF\x07", 2), "\xDF\xBF"},
      {std::string("\x00\x08", 2), "\xE0\xA0\x80"},
      {std::string("\xFF\xFF", 2), "\xEF\xBF\xBF"},
      {std::string("\x00\xD8\x00\xDC", 4), "\xF0\x90\x80\x80"},  // U+10000
      {std::string("\xFF\xDB\xFF\xDF", 4), "\xF4\x8F\xBF\xBF"},  // U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.units, false), c.text) << ShownText(c.text);
  }
}

TEST(Utf16Text, OnlyWholeUnitsAndPairedSurrogates) {
  EXPECT_EQ(Utf8FromUtf16(std::string("A\0\xE9\0", 4), false), "A\xC3\xA9");
  EXPECT_EQ(Utf8FromUtf16(std::string("\0A\x30\x42", 4), true), "A\xE3\x81\x82");
  EXPECT_FALSE(Utf8FromUtf16("A", false));
  EXPECT_FALSE(Utf8FromUtf16(std::string("\x3D\xD8", 2), false));  // a high alone
  // A high at the end, a low past it: the bytes given end before the low.
  const std::string past("\x3D\xD8\x00\xDE", 4);
  EXPECT_FALSE(Utf8FromUtf16(std::string_view(past).substr(0, 2), false));
  EXPECT_FALSE(Utf8FromUtf16(std::string("\x3D\xD8"
                                         "A\0",
                                         4),
                             false));                                      // a high, no low
  EXPECT_FALSE(Utf8FromUtf16(std::string("\x00\xDE\x3D\xD8", 4), false));  // a low first
}

}  // namespace
}  // namespace tickwell::cli
