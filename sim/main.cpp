// tickwell-sim: a simulated gateway for trying Tickwell without hardware.
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "messages/translate.h"
#include "messages/user_language.h"
#include "platform/socket_startup.h"
#include "platform/stop_request.h"
#include "platform/system_error_text.h"
#include "sim/log_writer.h"
#include "sim/options.h"
#include "sim/output_show.h"
#include "sim/pty_link.h"
#include "sim/simulator.h"
#include "sim/socket.h"
#include "sim/terminal.h"

namespace {

using tickwell::sim::kSquareMarks;
using tickwell::sim::kWordMarks;
using tickwell::sim::LogWriter;
using tickwell::sim::NodeSetup;
using tickwell::sim::ProgramOptions;
using tickwell::sim::PtyLink;
using tickwell::sim::ShowStyle;

std::string Endpoint(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Names the optional settings only where they are set, as in "node 2: model 15, ext 4, ID 3, delay
// 50 ms".
std::string NodeLine(const NodeSetup& node) {
  std::string line = "node " + std::to_string(node.config.address) + ": model " +
                     std::to_string(node.config.model);
  // Tests whether a code was given, not its value, so an extended code of 0 is shown.
  if (node.config.extended) {
    line += ", ext " + std::to_string(*node.config.extended);
  }
  line += ", ID " + std::to_string(node.config.id);
  if (node.config.running) {
    line += ", running";
  }
  if (node.silent) {
    line += ", silent";
  }
  if (node.ignores_times) {
    line += ", ignores OT";
  }
  if (node.delay.count() > 0) {
    line += ", delay " + std::to_string(node.delay.count()) + " ms";
  }
  return line;
}

int Serve(const ProgramOptions& options) {
  tickwell::PrepareForStopRequests();

  // Scripts read the output through a pipe: each line goes out at once, and a script that stops
  // reading must not stop the serving.
  LogWriter output(1);  // standard output
  // Held until the start-up lines are written, so that frame lines never come first.
  std::mutex start_up_mutex;
  std::unique_lock start_up(start_up_mutex);

  tickwell::sim::SimulatorOptions simulator_options{
      .listen_host = options.host,
      .listen_port = options.port,
      .pty = options.pty,
      .log =
          [&](const std::string& line) {
            std::lock_guard lock(start_up_mutex);
            output.Write(line);
          },
  };
  for (const NodeSetup& node : options.nodes) {
    simulator_options.nodes.push_back(node.config);
  }
  tickwell::sim::Simulator simulator(std::move(simulator_options));
  for (const NodeSetup& node : options.nodes) {
    simulator.SetSilent(node.config.address, node.silent);
    simulator.SetIgnoresTimes(node.config.address, node.ignores_times);
    simulator.SetReplyDelay(node.config.address, node.delay);
  }
  simulator.SetInjections(options.injections);
  simulator.CloseAfterReplies(options.close_after);

  if (const int error = simulator.Start()) {
    const std::string why =
        tickwell::Filled(options.pty ? tickwell::Tr("cannot listen on %1 or open a pty: %2")
                                     : tickwell::Tr("cannot listen on %1: %2"),
                         {Endpoint(options.host, options.port), tickwell::SystemErrorText(error)});
    std::fprintf(stderr, "tickwell-sim: %s\n", why.c_str());
    return 1;
  }
  PtyLink pty_link;
  if (!options.pty_link.empty()) {
    if (const int error = pty_link.Make(options.pty_link, simulator.pty_path())) {
      const std::string why =
          tickwell::Filled(tickwell::Tr("cannot make %1 a link to the pty: %2"),
                           {options.pty_link, tickwell::SystemErrorText(error)});
      std::fprintf(stderr, "tickwell-sim: %s\n", why.c_str());
      return 1;
    }
  }
  output.Write("listening on " + Endpoint(options.host, simulator.port()));
  if (options.pty) {
    output.Write("pty " + simulator.pty_path());
  }
  if (!options.pty_link.empty()) {
    output.Write("pty link " + options.pty_link);
  }
  for (const NodeSetup& node : options.nodes) {
    output.Write(NodeLine(node));
  }
  start_up.unlock();
  std::optional<tickwell::sim::OutputShow> show;
  if (options.show) {
    // Drawn in place on a terminal; a log file gets a line for each change instead.
    const bool terminal = tickwell::sim::OutputIsTerminal();
    show.emplace([&simulator] { return simulator.Nodes(); }, output,
                 terminal ? ShowStyle::kFooter : ShowStyle::kChangeLines,
                 terminal && tickwell::sim::TerminalTakesUtf8() ? kSquareMarks : kWordMarks);
  }

  tickwell::WaitForStopRequest();
  simulator.Stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // For the help and the errors alone: what the simulator prints is read by scripts and stays
  // English.
  tickwell::SpeakUserLanguage();
  const auto parsed =
      tickwell::sim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, "tickwell-sim");
  }
  if (!tickwell::StartSocketLibrary()) {
    std::fprintf(stderr, "tickwell-sim: %s\n",
                 tickwell::Tr("the socket library cannot be started").c_str());
    return 1;
  }
  return Serve(parsed.options);
}
