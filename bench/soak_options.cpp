/*
 * Binds each option of the command line to a field of SoakOptions and lets ParseArguments fill
 * them in. The outcome of the parse travels back in the same CommandLine object as the options.
 */
#include "bench/soak_options.h"

#include <CLI/CLI.hpp>

namespace tickwell {
namespace {

constexpr int kMaxExchanges = 10'000'000;

constexpr char kDescription[] =
    "Runs many exchanges over loopback TCP and over a pty against the simulated gateway, with "
    "faults mixed in and shortened waits, and reports what failed, why, and what the process "
    "held and spent on the way.";

constexpr char kFooter[] =
    "Exit status: 0 when the soak passed; 1 on a wrong or lost reply, a descriptor leak\n"
    "or a simulator that cannot be reached; 2 for bad options; 3 when an exchange\n"
    "hangs.";

}  // namespace

CommandLine<SoakOptions> ParseSoakCommandLine(const std::vector<std::string>& args) {
  CLI::App app(kDescription, "tickwell-soak");
  app.footer(kFooter);
  CommandLine<SoakOptions> parsed;
  // CLI11 keeps a reference to the variable behind an option, so parsed has to stay in place until
  // ParseArguments is done. An option that is not given leaves its field alone: without --seed,
  // seed stays empty.
  SoakOptions& options = parsed.options;
  AddCount(app, "--tcp", options.tcp_exchanges, "exchanges over TCP (default 10000)", 0,
           kMaxExchanges);
  AddCount(app, "--pty", options.pty_exchanges, "exchanges over a pty (default 2000)", 0,
           kMaxExchanges);
  app.add_option("--seed", options.seed,
                 "the seed of the faults and commands, to replay a run (default: random)")
      ->type_name("N");
  ParseArguments(app, args, parsed);
  return parsed;
}

}  // namespace tickwell
