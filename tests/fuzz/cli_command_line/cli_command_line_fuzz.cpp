// tickwell-cli's whole command line from arbitrary bytes, the input's parts between zero bytes
// the arguments: a command line that runs names gateways, nodes, times and budgets in range
// and, for apply, one source of settings; one that does not is help, the version or a usage
// error of one line; never an exception.
#include <string_view>

#include "cli/options.h"
#include "tests/fuzz/cli_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const cli::CommandLine parsed = cli::ParseCommandLine(
      ZeroSeparated(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (!parsed.run) {
    Check(parsed.exit_status == kExitUsage || parsed.exit_status == cli::kExitFine,
          "a command line that does not run is help, the version or a usage error");
    if (parsed.exit_status == kExitUsage) {
      CheckLine(parsed.text, "");
    } else {
      Check(!parsed.text.empty(), "help and the version say something");
    }
    return 0;
  }
  const cli::Options& options = parsed.options;
  std::set<std::string> names;
  for (const Endpoint& gateway : options.gateways) {
    CheckGateway(gateway);
    Check(names.insert(cli::GatewayName(gateway)).second, "each gateway comes once");
  }
  const std::set<int> nodes(options.nodes.begin(), options.nodes.end());
  Check(nodes.size() == options.nodes.size(), "each node comes once");
  Check(nodes.empty() || (*nodes.begin() >= 0 && *nodes.rbegin() <= 254),
        "a node lies from 0 to 254");
  CheckSettings(options.settings);
  Check(options.exchange_budget.count() >= 1 && options.exchange_budget.count() <= 3600000,
        "an exchange's budget lies from 1 ms to an hour");
  Check(!options.every || (options.every->count() >= 1 && options.every->count() <= 86400000),
        "a period lies from 1 ms to a day");
  Check(!options.count || *options.count >= 1, "a count of rounds is at least one");
  for (const std::string& note : options.notes) {
    Check(note.starts_with("the gateway ") || note.starts_with("--node names "),
          "a note names the gateway or the nodes given again");
    CheckLine(note, "");
  }
  const bool settings = options.settings[0] || options.settings[1] || options.settings[2] ||
                        options.settings[3] || options.settings[4];
  if (options.command == cli::Command::kApply) {
    Check(settings + !options.from_file.empty() + !options.plan_file.empty() == 1,
          "apply takes its settings from one source");
    Check(!options.plan_file.empty() || !options.gateways.empty(), "apply has a gateway");
    Check(options.plan_file.empty() || (options.gateways.empty() && options.nodes.empty()),
          "a plan names its own gateways and nodes");
  } else if (options.command != cli::Command::kPorts) {
    Check(!settings && options.from_file.empty() && options.plan_file.empty(),
          "only apply takes settings");
    Check(!options.gateways.empty() && !options.nodes.empty(), "a command has gateways and nodes");
  }
  return 0;
}
