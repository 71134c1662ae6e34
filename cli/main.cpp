// tickwell-cli: the node workflows from a shell.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/gateway_address.h"
#include "cli/gateway_runs.h"
#include "cli/options.h"
#include "cli/port_list.h"
#include "cli/report_format.h"
#include "platform/socket_startup.h"
#include "platform/system_device_source.h"

namespace tickwell::cli {
namespace {

constexpr char kProgram[] = "tickwell-cli";

int ListPorts(const Options& options, Console& console) {
  const std::unique_ptr<tickwell::DeviceSource> devices = tickwell::SystemDeviceSource();
  const std::vector<std::string> lines = PortLines(*devices, options.json);
  for (const std::string& line : lines) {
    console.Out(line);
  }
  if (lines.empty() && !options.json) {
    console.Err(std::string(kProgram) + ": no serial ports");
  }
  return kExitFine;
}

int RunNodes(const Options& options, Console& console) {
  size_t width = 0;
  for (const Endpoint& gateway : options.gateways) {
    width = std::max(width, GatewayName(gateway).size());
  }
  if (!options.json) {
    console.Out(PlainHeader(options.command, width));
  }
  size_t answered = 0;
  const int status = RunOnGateways(options, console, [&](const NodeReport& report) {
    // A silent address is what a scan finds out, not a line of its own.
    if (!report.answered) {
      return;
    }
    ++answered;
    console.Out(options.json ? JsonLine(options.command, report)
                             : PlainLine(options.command, report, width));
  });
  if (options.command == Command::kScan && !options.json) {
    console.Out(std::to_string(answered) + " of " +
                std::to_string(options.nodes.size() * options.gateways.size()) +
                " addresses answered");
  }
  return status;
}

}  // namespace
}  // namespace tickwell::cli

int main(int argc, char** argv) {
  using namespace tickwell::cli;
  const CommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    if (parsed.exit_status == kExitUsage) {
      std::fprintf(stderr, "%s: %s (see --help)\n", kProgram, parsed.text.c_str());
    } else {
      std::fputs(parsed.text.c_str(), stdout);
    }
    return parsed.exit_status;
  }
  Console console;
  if (parsed.options.command == Command::kPorts) {
    return ListPorts(parsed.options, console);
  }
  if (!tickwell::StartSocketLibrary()) {
    console.Err(std::string(kProgram) + ": sockets cannot be started");
    return kExitNodeFailed;
  }
  return RunNodes(parsed.options, console);
}
