// tickwell-cli: the node workflows from a shell.
#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console.h"
#include "cli/gateway_address.h"
#include "cli/gateway_runs.h"
#include "cli/options.h"
#include "cli/port_list.h"
#include "cli/report_format.h"
#include "cli/run_stop.h"
#include "platform/socket_startup.h"
#include "platform/standard_streams.h"
#include "platform/stop_request.h"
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

int RunNodes(const Options& options, Console& console, RunStop& stop) {
  size_t width = 0;
  for (const Endpoint& gateway : options.gateways) {
    width = std::max(width, GatewayName(gateway).size());
  }
  if (!options.json) {
    console.Out(PlainHeader(options.command, width));
  }
  size_t answered = 0;
  const int status = RunOnGateways(options, console, stop, [&](const NodeReport& report) {
    // A silent address is what a scan finds out, not a line of its own.
    if (report.silent) {
      return;
    }
    answered += report.answered() ? 1 : 0;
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

int Run(const Options& options, Console& console, RunStop& stop) {
  if (options.command == Command::kPorts) {
    return ListPorts(options, console);
  }
  if (!tickwell::StartSocketLibrary()) {
    console.Err(std::string(kProgram) + ": sockets cannot be started");
    return kExitNodeFailed;
  }
  return RunNodes(options, console, stop);
}

// A stop request and a failed standard output override what the nodes came to.
int FinalStatus(int status, const RunStop& stop, Console& console) {
  if (const int cause = console.out_error(); cause != 0) {
    console.Err(std::string(kProgram) + ": cannot write to standard output (" +
                std::generic_category().message(cause) + "): nothing more was sent");
    status = kExitNodeFailed;
  }
  if (const std::optional<StopSignal> signal = stop.requested()) {
    console.Err(std::string(kProgram) + ": stopped by " + StopSignalName(*signal) +
                ": nothing more was sent");
    status = StopExitStatus(*signal);
  }
  return status;
}

}  // namespace
}  // namespace tickwell::cli

int main(int argc, char** argv) {
  using namespace tickwell::cli;
  // Before any thread, and before anything opens a descriptor.
  tickwell::PrepareForStopRequests();
  const bool output_present = tickwell::FillMissingStandardStreams();
  const CommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, kProgram);
  }
  Console console;
  if (!parsed.options.quiet) {
    for (const std::string& note : parsed.options.notes) {
      console.Err(note);
    }
  }
  if (!output_present) {
    console.OutMissing();
  }
  RunStop stop;
  int status = kExitFine;
  {
    const StopWatch watch(stop);
    status = Run(parsed.options, console, stop);
  }
  return FinalStatus(status, stop, console);
}
