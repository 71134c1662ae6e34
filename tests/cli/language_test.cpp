// tickwell-cli in the user's language: the lines a person reads follow the locale, what a
// script reads (JSON, exit statuses) does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "messages/display_width.h"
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

TEST(CliLanguage, ResultLinesFollowTheLocaleAndJsonAndCsvDoNot) {
  // Node 1 answers with two outputs, node 2 is silent.
  SiteGateway gateway({SiteNode(1, 8, {{{0, 7, 8}, {1, 255, 1}}}), SiteNode(2, 8, {})});
  gateway.sim().SetSilent(2, true);
  const std::string lan = gateway.lan();
  // "ゲートウェイ" takes 12 columns of a terminal, "ノード" 6, "コード" 6: the columns widen for
  // them, and the node's own words, the dialog's, stay.
  const std::string pad(lan.size() - 12, ' ');
  const std::string timeout = "通信エラー : 20003(タイムアウト)";
  const struct {
    const char* command;
    std::string header;
    std::string line;
  } cases[] = {
      {"read", "ゲートウェイ" + pad + "  ノード  状態        出力",
       lan + "       1  Non-active  DO1=off:7:8 DO2=on:255:1"},
      {"identify", "ゲートウェイ" + pad + "  ノード  機種    コード 拡張   ID     出力",
       lan + "       1  KX-108       8    0    1        2"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> args{"--lan", lan, "-n", "1,2", "-t", "300", c.command};
    const CliRun english = RunIn(kEnglish, args);
    const CliRun japanese = RunIn(kJapanese, args);
    ASSERT_EQ(english.OutLines().size(), 3u) << english.out;
    ASSERT_EQ(japanese.OutLines().size(), 3u) << japanese.out;
    EXPECT_EQ(english.status, 1);
    EXPECT_EQ(japanese.status, english.status);
    EXPECT_TRUE(english.OutLines()[0].starts_with("GATEWAY" + std::string(lan.size() - 7, ' ') +
                                                  "  NODE  "))
        << english.OutLines()[0];
    EXPECT_EQ(japanese.OutLines()[0], c.header);
    EXPECT_EQ(japanese.OutLines()[1], c.line);
    EXPECT_TRUE(
        english.OutLines()[2].ends_with("    2  failed: " + timeout + " (no answer within 300 ms)"))
        << english.OutLines()[2];
    EXPECT_TRUE(japanese.OutLines()[2].ends_with("     2  失敗: " + timeout +
                                                 " (300 ms以内に応答がありません)"))
        << japanese.OutLines()[2];

    for (const char* script : {"--json", "--csv"}) {
      std::vector<std::string> scripted = args;
      scripted.push_back(script);
      const CliRun english_script = RunIn(kEnglish, scripted);
      const CliRun japanese_script = RunIn(kJapanese, scripted);
      EXPECT_NE(english_script.out.find("no answer within 300 ms"), std::string::npos);
      EXPECT_EQ(japanese_script.out, english_script.out) << script;
      EXPECT_EQ(japanese_script.status, english_script.status);
    }
  }
}

TEST(CliLanguage, AnApplysStepsAndADryRunsChangesInJapanese) {
  SiteGateway gateway({SiteNode(1, 8, {{{0, 7, 8}, {1, 255, 1}}})});
  const std::string lan = gateway.lan();
  const std::string plan =
      TextFile("gateway,node,settings\n" + lan + ",1,DO1=off:7:8 DO2=off:9:9\n");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } dry_runs[] = {
      {{"apply", "--plan", plan, "--dry-run"},
       "       1  Non-active  変更予定 DO2=on:255:1 -> DO2=off:9:9"},
      {{"--lan", lan, "-n", "1", "apply", "--dry-run", "DO1=off:7:8"},
       "       1  Non-active  変更はありません"},
  };
  for (const auto& c : dry_runs) {
    const CliRun dry = RunIn(kJapanese, c.args);
    EXPECT_EQ(dry.status, 0) << dry.err;
    ASSERT_EQ(dry.OutLines().size(), 2u) << dry.out;
    EXPECT_EQ(dry.OutLines()[1], lan + c.line);
    std::vector<std::string> json = c.args;
    json.insert(json.begin(), "--json");
    EXPECT_EQ(RunIn(kJapanese, json).out, RunIn(kEnglish, json).out);
  }

  // Node 1's connect takes 5 answers, OC one: DO1's times go unanswered.
  gateway.sim().SetAnswerLimit(1, 6);
  const CliRun japanese =
      RunIn(kJapanese, {"--lan", lan, "-n", "1", "-t", "300", "apply", "DO1=on:3:4 DO2=on:5:6"});
  EXPECT_EQ(japanese.status, 1);
  ASSERT_EQ(japanese.OutLines().size(), 2u) << japanese.out;
  EXPECT_EQ(japanese.OutLines()[1],
            lan +
                "       1  失敗: 通信エラー : 20003(タイムアウト) (300 ms以内に応答がありません)"
                "; 書き込み済み OC; 応答なし DO1; 未書き込み DO2");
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

TEST(CliLanguage, AJapaneseProgressLineIsBlankedOverTheColumnsItTakes) {
  // Two silent addresses hold the scan past the half second before the line is drawn.
  SiteGateway gateway({SiteNode(1, 8, {}), SiteNode(2, 8, {}), SiteNode(3, 8, {})});
  gateway.sim().SetSilent(2, true);
  gateway.sim().SetSilent(3, true);
  const Locale in(kJapanese);
  const CliRun drawn = CliProcess({"--lan", gateway.lan(), "--node", "1:3", "-t", "300", "scan"},
                                  CliOutput::kPipe, CliError::kTerminal)
                           .Wait();
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  // 22 columns in 34 bytes: the terminal keeps nothing of it, and no blank wraps onto a new row.
  const std::string last = "3/3 アドレス、1 件応答";
  EXPECT_TRUE(drawn.err.ends_with(last + "\r" + std::string(22, ' ') + "\r")) << drawn.err;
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

// Words of the command line and files refused before anything is sent, each by the line as the
// locale gives it, while the status stays a usage error's.
TEST(CliLanguage, RefusedWordsAndFilesInJapanese) {
  SiteGateway gateway({SiteNode(1, 8, {})});
  const std::string lan = gateway.lan();
  const std::string header = "gateway,node,settings\n";
  const std::string row = lan + ",1,DO1=on:5:5";
  const std::string missing = TextFile("") + "-gone";
  const std::string headless = TextFile(row + "\n");
  const std::string bad_node = TextFile(header + row + "\n" + lan + ",300,DO1=on:5:5\n");
  const std::string unknown_key = TextFile("{\"node\": 1, \"ok\": true, \"colour\": \"red\"}\n");
  const std::string empty = TextFile(header);
  // The fault after a number below zero: the line is where the text stops being JSON.
  const std::string broken = TextFile("[\n  {\"node\": -1, \"ok\": false},\n  {\"node\" 2}\n]\n");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--lan", lan, "-n", "5,300", "read"},
       "--node \"5,300\" の中の \"300\" は 0 から 254 までのノードアドレスでも、その範囲 "
       "FIRST:LAST または FIRST-LAST でもありません"},
      {{"--lan", lan, "-n", "20:10", "read"}, "--node 範囲 \"20:10\" は終わりが始まりより前です"},
      {{"--lan", lan, "-n", "1", "apply", "DO1=on:5:5", "DO9=on:5:5"},
       "apply: \"DO9=on:5:5\": DOn=on:ON:OFF または DOn=off:ON:OFF (n は 1 から 5) ではありません"},
      {{"--lan", lan, "--lan", "[::1]:10003", "-n", "1", "read"},
       "--lan \"[::1]:10003\": IPv6 アドレスには接続できません。接続は IPv4 だけです。IPv4 "
       "アドレスかホスト名を指定してください"},
      // The system's own words stay as it gives them.
      {{"--lan", lan, "-n", "1", "apply", "--from", missing},
       missing + ": 開けません (No such file or directory)"},
      {{"apply", "--plan", headless},
       headless +
           " の 1 行目: 最初の行はヘッダー \"gateway,node,settings\" でなければなりません。\"" +
           row + "\" ではありません"},
      {{"apply", "--plan", bad_node},
       bad_node + " の 3 行目: node \"300\" は 0 から 254 までのアドレスではありません"},
      {{"--lan", lan, "apply", "--from", unknown_key},
       unknown_key + " の 1 行目: \"colour\" は read --json のキーではありません"},
      {{"apply", "--plan", empty}, empty + ": 適用する行がありません"},
      {{"--lan", lan, "apply", "--from", broken}, broken + " の 3 行目: JSON ではありません"},
  };
  for (const auto& c : cases) {
    const CliRun english = RunIn(kEnglish, c.args);
    const CliRun japanese = RunIn(kJapanese, c.args);
    EXPECT_EQ(english.status, 2) << english.err;
    EXPECT_EQ(japanese.status, 2) << c.line;
    EXPECT_TRUE(japanese.out.empty()) << japanese.out;
    EXPECT_EQ(japanese.err, "tickwell-cli: " + c.line + " (--help を参照)\n");
  }
  EXPECT_TRUE(gateway.sim().Received().empty());
}

// A file's place is named in a node's failure in the locale's words, and in English in JSON.
TEST(CliLanguage, APlaceInAFileIsEnglishInJson) {
  const std::array<sim::ChannelState, 5> outputs = {
      {{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};
  // Node 1 has five outputs, node 2 two.
  SiteGateway gateway({SiteNode(1, 1, outputs), SiteNode(2, 8, outputs)});
  const std::string lan = gateway.lan();
  const std::string file =
      TextFile(RunIn(kEnglish, {"--lan", lan, "-n", "1", "--json", "read"}).out);
  const std::vector<std::string> apply{"--lan", lan, "-n", "2", "apply", "--from", file};
  const CliRun shown = RunIn(kJapanese, apply);
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.out.find("失敗: " + file +
                           " の 1 行目には出力が 5 個ありますが、このノードの出力は 2 個です。"
                           "何も書き込みませんでした\n"),
            std::string::npos)
      << shown.out;

  std::vector<std::string> json = apply;
  json.push_back("--json");
  const CliRun english = RunIn(kEnglish, json);
  const CliRun japanese = RunIn(kJapanese, json);
  EXPECT_NE(english.out.find(file + " line 1 holds 5 outputs"), std::string::npos) << english.out;
  EXPECT_EQ(japanese.out, english.out);
  EXPECT_EQ(japanese.status, english.status);
  EXPECT_FALSE(AnyWrite(gateway.sim()));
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
    EXPECT_LE(DisplayWidth(line), 80u) << line;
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
