// tickwell-cli in the user's language: the lines a person reads follow the locale, what a
// script reads (JSON, exit statuses) does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>

#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::test {
namespace {

// The locale's variables for the runs started while it lives, as before afterwards.
class Locale {
 public:
  explicit Locale(const std::map<std::string, std::string>& set) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      before_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      const auto given = set.find(name);
      if (given == set.end()) {
        ::unsetenv(name);
      } else {
        ::setenv(name, given->second.c_str(), 1);
      }
    }
  }
  ~Locale() {
    for (const auto& [name, value] : before_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> before_;
};

CliRun RunIn(const std::map<std::string, std::string>& locale,
             const std::vector<std::string>& args) {
  const Locale in(locale);
  return RunCli(args);
}

const std::map<std::string, std::string> kJapanese = {{"LANG", "ja_JP.UTF-8"}};
const std::map<std::string, std::string> kEnglish = {{"LANG", "C"}};

TEST(CliLanguage, ResultLinesFollowTheLocaleAndJsonDoesNot) {
  // Node 1 answers with two outputs, node 2 is silent.
  SiteGateway gateway({SiteNode(1, 8, {{{0, 7, 8}, {1, 255, 1}}}), SiteNode(2, 8, {})});
  gateway.sim().SetSilent(2, true);
  const std::string timeout = "通信エラー : 20003(タイムアウト)";
  for (const char* command : {"read", "identify"}) {
    const std::vector<std::string> args{"--lan", gateway.lan(), "-n", "1,2", "-t", "300", command};
    const CliRun english = RunIn(kEnglish, args);
    const CliRun japanese = RunIn(kJapanese, args);
    ASSERT_EQ(english.OutLines().size(), 3u) << english.out;
    ASSERT_EQ(japanese.OutLines().size(), 3u) << japanese.out;
    EXPECT_EQ(english.status, 1);
    EXPECT_EQ(japanese.status, english.status);
    // The node's own line is the same in both: its words are the dialog's.
    EXPECT_EQ(japanese.OutLines()[1], english.OutLines()[1]);
    EXPECT_TRUE(
        english.OutLines()[2].ends_with("    2  failed: " + timeout + " (no answer within 300 ms)"))
        << english.OutLines()[2];
    EXPECT_TRUE(japanese.OutLines()[2].ends_with("    2  失敗: " + timeout +
                                                 " (300 ms以内に応答がありません)"))
        << japanese.OutLines()[2];

    std::vector<std::string> json = args;
    json.push_back("--json");
    const CliRun english_json = RunIn(kEnglish, json);
    const CliRun japanese_json = RunIn(kJapanese, json);
    EXPECT_NE(english_json.out.find("no answer within 300 ms"), std::string::npos);
    EXPECT_EQ(japanese_json.out, english_json.out);
    EXPECT_EQ(japanese_json.status, english_json.status);
  }
}

TEST(CliLanguage, CountsSummariesAndNotesInJapanese) {
  SiteGateway gateway({SiteNode(1, 8, {}), SiteNode(2, 8, {})});
  gateway.sim().SetSilent(2, true);
  const std::string lan = gateway.lan();
  const CliRun scan = RunIn(kJapanese, {"--lan", lan, "-n", "1:2", "-t", "50", "scan"});
  ASSERT_FALSE(scan.OutLines().empty());
  EXPECT_EQ(scan.OutLines().back(), "2 アドレス中 1 件が応答しました");

  const CliRun rounds = RunIn(kJapanese, {"--lan", lan, "--lan", lan, "-n", "1,2", "-t", "50",
                                          "read", "--every", "10", "--count", "2"});
  EXPECT_EQ(rounds.status, 1);
  ASSERT_GE(rounds.OutLines().size(), 2u) << rounds.out;
  EXPECT_TRUE(rounds.OutLines()[1].starts_with("1 回目 ")) << rounds.out;
  EXPECT_EQ(rounds.err, "tickwell-cli: ゲートウェイ " + lan +
                            " が複数回指定されています。一回だけ処理します\n"
                            "tickwell-cli: 2 回、読み取り失敗 2 件\n"
                            "tickwell-cli: " +
                            lan + " で 2 回中 2 回失敗\n");
}

TEST(CliLanguage, TheFirstLocaleVariableSetDecides) {
  const std::string english = "tickwell-cli: --node LIST is needed (see --help)\n";
  const std::string japanese = "tickwell-cli: --node LIST を指定してください (--help を参照)\n";
  const struct {
    std::map<std::string, std::string> locale;
    std::string err;
  } cases[] = {
      {kJapanese, japanese},
      {{{"LANG", "ja_JP"}}, japanese},
      {{{"LANG", "ja"}}, japanese},
      {{{"LANG", "C"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, japanese},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, english},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, english},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, japanese},
      {{{"LANG", "jam_JM"}}, english},
      {{}, english},
  };
  for (const auto& c : cases) {
    const CliRun run = RunIn(c.locale, {"--lan", "127.0.0.1", "read"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err) << (c.locale.empty() ? "" : c.locale.begin()->second);
  }
}

TEST(CliLanguage, UsageErrorsInJapanese) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-n", "1", "--frobnicate", "read"}, "不明なオプション \"--frobnicate\""},
      {{"-n", "1", "frobnicate"}, "不明なコマンド \"frobnicate\""},
      {{"--lan", "h", "-n", "1", "read", "extra"}, "余分な引数 \"extra\""},
      {{"--lan", "h", "-n", "1", "-n", "2", "read"},
       "--node が 2 回指定されています (\"1\", \"2\")。一つの LIST で一回だけ指定してください"},
      {{"--lan", "h", "-n", "1", "--timeout", "abc", "read"},
       "--timeout: \"abc\" は 1 から 3600000 までの整数ではありません"},
      {{"--lan", "h", "-n", "1", "--lan"}, "--lan には値が必要です: HOST[:PORT]"},
      {{"-q", "-v", "--lan", "h", "-n", "1", "read"},
       "--verbose と --quiet が同時に指定されています。どちらか一方を指定してください"},
      {{"--lan", "h", "-n", "1", "apply"},
       "apply には SETTINGS、--from FILE、--plan FILE のいずれか一つを指定してください"},
      {{"--usb", "", "-n", "1", "read"}, "--usb にはデバイスを指定してください"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunIn(kJapanese, c.args);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err, "tickwell-cli: " + c.line + " (--help を参照)\n");
  }
}

// The columns a terminal gives text: two for each wide character (CJK, kana, full-width forms).
size_t DisplayColumns(const std::string& text) {
  size_t columns = 0;
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (size_t i = 1; i < length && k + i < text.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[k + i]) & 0x3Fu);
    }
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFF00 && code <= 0xFF60) || (code >= 0xFFE0 && code <= 0xFFE6);
    columns += wide ? 2 : 1;
    k += length;
  }
  return columns;
}

TEST(CliLanguage, HelpInJapaneseAndInEnglish) {
  const CliRun english = RunIn(kEnglish, {"--help"});
  const CliRun japanese = RunIn(kJapanese, {"--help"});
  EXPECT_EQ(english.status, 0);
  EXPECT_EQ(japanese.status, 0);
  const struct {
    std::string english;
    std::string japanese;
  } texts[] = {
      {"Sets up and runs the ON/OFF cycling", "ゲートウェイの先にある I/O ノードの"},
      {"\nUsage: tickwell-cli [OPTIONS] SUBCOMMAND\n\nOptions:\n",
       "\n使用法: tickwell-cli [オプション] サブコマンド\n\nオプション:\n"},
      {"  -h,--help                   Print this help message and exit\n",
       "  -h,--help                   このヘルプを表示して終了します\n"},
      {"  --version                   Display program version information and exit\n",
       "  --version                   プログラムのバージョン情報を表示して終了します\n"},
      {"  -l,--lan HOST[:PORT] Excludes: --usb\n", "  -l,--lan HOST[:PORT] 同時指定不可: --usb\n"},
      {"(port 10003 when left out)", "(ポートを省略すると 10003)"},
      {"  -t,--timeout MS:INT in [1 - 3600000]\n", "  -t,--timeout MS:1 から 3600000 までの整数\n"},
      {"\nSubcommands:\n  identify                    model name,",
       "\nサブコマンド:\n  identify                    機種名、"},
      {"\nLIST: node addresses 0 to 254", "\nLIST: ノードアドレス 0 から 254 "},
      // The dialog's own words stay as they are in either.
      {"(for example \"通信エラー : 2\")", "(例えば \"通信エラー : 2\")"},
      {"\nExit status: 0 every node fine", "\n終了ステータス: 0 すべてのノードが正常"},
  };
  for (const auto& text : texts) {
    EXPECT_NE(english.out.find(text.english), std::string::npos) << text.english;
    EXPECT_NE(japanese.out.find(text.japanese), std::string::npos) << text.japanese;
  }
  // The footer is wrapped for a terminal of 80 columns in either language.
  const std::string footer = japanese.out.substr(japanese.out.find("\nLIST: "));
  size_t start = 0;
  for (size_t end = footer.find('\n'); end != std::string::npos; end = footer.find('\n', start)) {
    const std::string line = footer.substr(start, end - start);
    EXPECT_LE(DisplayColumns(line), 80u) << line;
    start = end + 1;
  }

  // A command's help: its own options under the same heading as its help flag.
  const CliRun apply = RunIn(kJapanese, {"apply", "--help"});
  EXPECT_EQ(apply.status, 0);
  EXPECT_NE(apply.out.find("\n位置引数:\n  SETTINGS TEXT ...  "), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("\nオプション:\n  -h,--help  "), std::string::npos) << apply.out;
  EXPECT_NE(apply.out.find("\n  --dry-run                   各ノードを読み取り"), std::string::npos)
      << apply.out;
  EXPECT_EQ(apply.out.find("Options"), std::string::npos) << apply.out;
}

TEST(CliLanguage, NodesGivenTwiceNotedInJapanese) {
  SiteGateway gateway({SiteNode(1, 8, {}), SiteNode(2, 8, {})});
  const CliRun run = RunIn(kJapanese, {"--lan", gateway.lan(), "-n", "2,1,1-2", "identify"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "tickwell-cli: --node に 1 2 が複数回指定されています。それぞれ最初の位置で一回だけ処理し"
      "ます\n");
}

}  // namespace
}  // namespace tickwell::test
