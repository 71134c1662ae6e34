/*
 * Builds the BenchOptions of a run from the arguments. The counts and the serial device are bound
 * to fields of the result, so CLI11 writes into it directly and an option left out keeps the
 * default of the struct. The gateway of --lan takes a second step: its text is held in a local
 * string and turned into an endpoint once the parse has succeeded.
 */
#include "bench/bench_options.h"

#include <CLI/CLI.hpp>
#include <climits>

#include "cli/gateway_address.h"

namespace tickwell {
namespace {

constexpr char kDescription[] =
    "Measures exchanges and connect sequences against the simulated gateway over loopback (or "
    "the gateway of --lan, and over a serial port with --serial), a flood through the receive "
    "path, what an open idle link costs, how long its close takes, and a fleet of nodes.";

constexpr char kFooter[] =
    "Exit status: 0 when every step succeeded; 1 when one failed or the simulator\n"
    "cannot be reached; 2 for bad options.";

}  // namespace

CommandLine<BenchOptions> ParseBenchCommandLine(const std::vector<std::string>& args) {
  CLI::App app(kDescription, "tickwell-bench");
  app.footer(kFooter);
  CommandLine<BenchOptions> parsed;
  // A reference into parsed, not a copy: what the options store must end up in the value returned.
  BenchOptions& options = parsed.options;
  // The lower bound of 1 matters to the bench: its Percentile indexes from size() - 1, so an empty
  // list of timings has no valid entry.
  AddCount(app, "--exchanges", options.exchanges, "exchanges to time (default 100)", 1, INT_MAX);
  AddCount(app, "--sequences", options.sequences, "connect sequences to time (default 5)", 1,
           INT_MAX);
  AddCount(app, "--flood-mb", options.flood_megabytes, "megabytes of the flood (default 50)", 1,
           INT_MAX);
  AddCount(app, "--fleet-nodes", options.fleet_nodes, "nodes of the fleet (default 32)", 1, 254);
  // Zero is left out because the bench divides the CPU time of the idle link by these seconds.
  AddCount(app, "--idle-seconds", options.idle_seconds,
           "how long the idle link is measured (default 10)", 1, 3600);
  app.add_option("--serial", options.serial_device,
                 "also measure exchanges and connect sequences over this serial port, which a "
                 "simulator outside serves (COM9 on Windows, a tty on Linux)")
      ->type_name("DEVICE");
  std::string lan;
  app.add_option("--lan", lan,
                 "measure exchanges, connect sequences, the idle link and its closes over TCP "
                 "against the gateway there, HOST or HOST:PORT (port 10003 when left out), "
                 "instead of the simulator in this process")
      ->type_name("HOST[:PORT]");
  // Two cases end here: a parse that says not to run, and a good one without --lan, where
  // options.lan stays empty and the bench uses its own simulator.
  if (!ParseArguments(app, args, parsed) || lan.empty()) {
    return parsed;
  }
  cli::Parsed<LanEndpoint> gateway = cli::ParseGatewayAddress(lan);
  if (!gateway.ok()) {
    // The parser's error gets the option's name in front, so the user sees which argument was
    // meant.
    RefuseUsage(parsed, "--lan: " + gateway.error);
    return parsed;
  }
  options.lan = std::move(gateway.value);
  return parsed;
}

}  // namespace tickwell
