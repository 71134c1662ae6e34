#include "cli/gateway_runs.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/frame_trace.h"
#include "cli/gateway_address.h"
#include "cli/node_commands.h"
#include "link/gateway_link.h"
#include "protocol/session.h"

namespace tickwell::cli {
namespace {

// Every node of one gateway, in the order given. Returns whether every one was fine.
bool RunOnGateway(const Endpoint& gateway, const Options& options, Console& console,
                  const std::function<void(NodeReport&)>& report_node) {
  const std::string name = GatewayName(gateway);
  // Outlives the link that calls it.
  FrameTrace trace(console, name);
  Timing timing;
  timing.exchange_budget = options.exchange_budget;
  GatewayLink link(timing);
  if (options.verbose) {
    link.SetFrameTap(
        [&](FrameDirection direction, std::string_view frame) { trace.Frame(direction, frame); });
  }
  Session session(link, [] {});
  bool fine = true;
  if (const int cause = session.Open(gateway); cause != 0) {
    for (const int node : options.nodes) {
      NodeReport report;
      report.gateway = name;
      report.node = node;
      report.error = FormatLinkError(cause);
      report_node(report);
    }
    return false;
  }
  for (const int node : options.nodes) {
    const auto start = std::chrono::steady_clock::now();
    NodeReport report = RunNodeCommand(session, node, options.command, options.settings);
    if (options.verbose) {
      trace.NodeDone(node, std::chrono::steady_clock::now() - start);
    }
    report.gateway = name;
    fine = fine && report.fine();
    report_node(report);
  }
  session.Close();
  return fine;
}

}  // namespace

int RunOnGateways(const Options& options, Console& console, const ReportSink& on_report) {
  std::mutex report_mutex;
  const auto report_node = [&](NodeReport& report) {
    std::lock_guard lock(report_mutex);
    on_report(report);
  };
  std::atomic<bool> fine{true};
  std::vector<std::thread> workers;
  for (const Endpoint& gateway : options.gateways) {
    workers.emplace_back([&, &gateway = gateway] {
      if (!RunOnGateway(gateway, options, console, report_node)) {
        fine.store(false);
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  return fine.load() ? kExitFine : kExitNodeFailed;
}

}  // namespace tickwell::cli
