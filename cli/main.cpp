// tickwell-cli: the node workflows from a shell.
#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console.h"
#include "cli/gateway_address.h"
#include "cli/node_work.h"
#include "cli/options.h"
#include "cli/port_list.h"
#include "cli/repeat.h"
#include "cli/run_output.h"
#include "cli/run_stop.h"
#include "messages/translate.h"
#include "messages/user_language.h"
#include "platform/socket_startup.h"
#include "platform/standard_streams.h"
#include "platform/stop_request.h"
#include "platform/system_device_source.h"
#include "platform/terminal.h"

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
    console.Err(std::string(kProgram) + ": " + Tr("no serial ports"));
  }
  return kExitFine;
}

// A run's end told by its status alone.
RoundEnd Ended(int status) {
  RoundEnd end;
  end.status = status;
  return end;
}

RoundEnd RunNodes(const Options& options, const RunWork& work, Console& console, RunStop& stop) {
  const bool progress = !options.quiet && tickwell::StandardErrorIsTerminal();
  const RunOutput output(options, work, console, progress);
  if (options.every) {
    return Ended(RepeatRounds(options, work, output, console, stop));
  }
  output.Header(false);
  GatewayRuns runs(options, work, console, stop);
  return output.RunRound(runs, std::nullopt);
}

RoundEnd Run(const Options& options, const RunWork& work, Console& console, RunStop& stop) {
  if (options.command == Command::kPorts) {
    return Ended(ListPorts(options, console));
  }
  return RunNodes(options, work, console, stop);
}

// A stop request and a failed standard output override what the nodes came to.
int FinalStatus(const RoundEnd& end, const RunStop& stop, Console& console) {
  int status = end.status;
  if (const int cause = console.out_error(); cause != 0) {
    console.Err(std::string(kProgram) + ": " +
                Filled(Tr("cannot write to standard output (%1): nothing more was sent"),
                       {std::generic_category().message(cause)}));
    if (!end.unreported_writes.empty()) {
      std::string nodes;
      for (const std::string& node : end.unreported_writes) {
        nodes += (nodes.empty() ? "" : ", ") + node;
      }
      console.Err(std::string(kProgram) + ": " +
                  Filled(Tr("written but not reported: %1"), {nodes}));
    }
    status = kExitNodeFailed;
  }
  if (const std::optional<StopSignal> signal = stop.requested()) {
    console.Err(std::string(kProgram) + ": " +
                Filled(Tr("stopped by %1: nothing more was sent"), {StopSignalName(*signal)}));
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
  tickwell::SpeakUserLanguage();
  Console console;
  // Heard from the start: reading a file, standard input above all, can wait without end.
  RunStop stop([&console](tickwell::StopSignal signal) {
    console.Err(std::string(kProgram) + ": " +
                tickwell::Filled(tickwell::Tr("stopped by %1: nothing was sent"),
                                 {tickwell::StopSignalName(signal)}));
  });
  const StopWatch watch(stop);
  const CommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, kProgram);
  }
  // The gateways' addresses are resolved with the work, to tell two names of one gateway.
  if (parsed.options.command != Command::kPorts && !tickwell::StartSocketLibrary()) {
    console.Err(std::string(kProgram) + ": " + tickwell::Tr("sockets cannot be started"));
    return kExitNodeFailed;
  }
  // Files given as data are read whole, and refused, before anything is sent.
  const Parsed<RunWork> work = WorkOf(parsed.options);
  stop.Begin();
  if (!work.ok()) {
    tickwell::CommandLineOutcome refused;
    tickwell::RefuseUsage(refused, work.error);
    return tickwell::EndWithoutRunning(refused, kProgram);
  }
  if (!parsed.options.quiet) {
    for (const std::string& note : work.value.notes) {
      console.Err(std::string(kProgram) + ": " + note);
    }
  }
  if (!output_present) {
    console.OutMissing();
  }
  const RoundEnd end = Run(parsed.options, work.value, console, stop);
  return FinalStatus(end, stop, console);
}
