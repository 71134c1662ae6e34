// A stop request while tickwell-cli still reads what it is to do: standard input that has not
// ended, from a pipe and at a terminal. The real program, the real simulator, a real pty.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"
#include "tests/support/eventually.h"

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

TEST(CliStopBeforeRun, ARequestWhileStandardInputWaitsEndsTheProgramWithNothingSent) {
  SiteGateway gateway(
      {SiteNode(1, 1, {{{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}})});
  const std::string backup =
      R"({"node":1,"ok":true,"settings":[{"output":"DO1","enabled":true,"on_time":7,"off_time":7}]})"
      "\n";
  const std::string plan = "gateway,node,settings\n" + gateway.lan() + ",1,DO1=on:7:7\n";
  const struct {
    CliInput input;
    std::vector<std::string> args;
    std::string text;     // a whole file, its end not yet come
    std::string request;  // typed at the terminal; empty: the signal sent
    int signal;
    const char* name;
    int status;
  } cases[] = {
      {CliInput::kPipe,
       {"--lan", gateway.lan(), "apply", "--from", "-"},
       backup,
       "",
       SIGTERM,
       "SIGTERM",
       143},
      {CliInput::kPipe, {"apply", "--plan", "-"}, plan, "", SIGINT, "SIGINT", 130},
      // Ctrl-C at the terminal: its line discipline signals the program in its foreground.
      {CliInput::kTerminal,
       {"--lan", gateway.lan(), "apply", "--from", "-"},
       backup,
       "\x03",
       SIGINT,
       "SIGINT",
       130},
      {CliInput::kTerminal, {"apply", "--plan", "-"}, plan, "", SIGTERM, "SIGTERM", 143},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2] + (c.input == CliInput::kPipe ? " pipe " : " pty ") +
                 c.name);
    CliProcess cli(c.args, CliOutput::kPipe, CliError::kPipe, c.input);
    cli.Type(c.text);
    // Still waiting for the end of its input.
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(cli.Ended());
    if (c.request.empty()) {
      cli.Signal(c.signal);
    } else {
      cli.Type(c.request);
    }
    // A generous bound: had it waited for the end of its input, it would never end.
    if (!Eventually([&] { return cli.Ended(); }, 3s)) {
      ADD_FAILURE() << "still running";
      cli.Signal(SIGKILL);
    }
    const CliRun run = cli.Wait();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("tickwell-cli: stopped by ") + c.name + ": nothing was sent\n");
  }
  // Whatever had been read: had the request ended the reading instead, its node was written.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(gateway.sim().Received().empty());
}

}  // namespace
}  // namespace tickwell::test
