/*
 * Compares three ways of identifying and reading simulated nodes: the command line's run on one
 * gateway, the same run on four gateways together, and a dialog-like loop that reconnects for each
 * node. RunFleet starts the gateways in this process, takes the three times one after another and
 * prints them when all have succeeded. A time below zero is the sign of failure between the
 * helpers and RunFleet. The simulators are owned by RunFleet and have to live until the last
 * measurement, since the endpoints hold just a host and a port.
 */
#include "bench/fleet_bench.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/gateway_runs.h"
#include "cli/node_work.h"
#include "protocol/node_workflow.h"
#include "sim/simulator.h"

namespace tickwell::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGateways = 4;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::unique_ptr<sim::Simulator> StartGateway(int nodes) {
  sim::SimulatorOptions options;
  // Port 0 has the system choose a free port, so several gateways can listen at once; Address
  // reads the chosen one back after Start.
  options.listen_port = 0;
  // Node addresses run from 1 to nodes, the same numbers that CliRead and OneAtATime ask for.
  for (int address = 1; address <= nodes; ++address) {
    options.nodes.push_back({.address = address,
                             .model = 1,
                             .extended = {},
                             .id = 3,
                             .channels = {},
                             .running = false});
  }
  auto gateway = std::make_unique<sim::Simulator>(std::move(options));
  return gateway->Start() == 0 ? std::move(gateway) : nullptr;
}

LanEndpoint Address(const sim::Simulator& gateway) {
  return {gateway.host(), std::to_string(gateway.port())};
}

// The command line's read of every node of every gateway; the time, or a negative one when a
// node failed.
double CliRead(std::vector<Endpoint> gateways, int nodes) {
  cli::Options options;
  options.command = cli::Command::kRead;
  options.gateways = std::move(gateways);
  for (int node = 1; node <= nodes; ++node) {
    options.nodes.push_back(node);
  }
  const cli::Parsed<cli::RunWork> work = cli::WorkOf(options);
  cli::Console console;
  cli::RunStop stop;
  // The clock starts after the options and work are prepared, so the figure covers the
  // construction of GatewayRuns and its round.
  const auto start = Clock::now();
  const int status =
      cli::GatewayRuns(options, work.value, console, stop).Round([](const cli::NodeReport&) {});
  const double ms = Ms(Clock::now() - start);
  return status == cli::kExitFine ? ms : -1.0;
}

// The dialog's connect for each node in turn: open, identify, read, close.
double OneAtATime(const sim::Simulator& gateway, int nodes) {
  // One link and session serve the whole loop, but they are opened and closed per node, and that
  // cost is part of the time.
  GatewayLink link;
  Session session(link);
  const auto start = Clock::now();
  for (int node = 1; node <= nodes; ++node) {
    if (session.Open(Address(gateway)) != 0) {
      return -1.0;
    }
    session.SelectNode(node);
    // The result is kept so that the session is closed before a failure returns.
    const bool fine = workflow::Connect(session).connected();
    session.Close();
    if (!fine) {
      return -1.0;
    }
  }
  return Ms(Clock::now() - start);
}

void Report(const char* what, int nodes, double ms) {
  // The caller passes the total number of nodes: with 32 per gateway and four gateways, ms is
  // divided by 128.
  std::printf("%-28s %4d nodes in %9.1f ms = %7.2f ms per node\n", what, nodes, ms, ms / nodes);
}

}  // namespace

bool RunFleet(int nodes_per_gateway) {
  std::vector<std::unique_ptr<sim::Simulator>> gateways;
  for (int i = 0; i < kGateways; ++i) {
    gateways.push_back(StartGateway(nodes_per_gateway));
    if (!gateways.back()) {
      std::fprintf(stderr, "cannot start a simulated gateway\n");
      return false;
    }
  }
  std::vector<Endpoint> all;
  for (const auto& gateway : gateways) {
    all.emplace_back(Address(*gateway));
  }
  // The runs follow each other and do not overlap, so none of them competes with another for the
  // simulators or the processor.
  const double single = CliRead({all.front()}, nodes_per_gateway);
  const double four = CliRead(all, nodes_per_gateway);
  const double dialog = OneAtATime(*gateways[0], nodes_per_gateway);
  // Checked before the first Report, so a failed run leaves no partial table.
  if (single < 0 || four < 0 || dialog < 0) {
    std::fprintf(stderr, "a node of the fleet failed\n");
    return false;
  }
  Report("cli read, 1 gateway", nodes_per_gateway, single);
  Report("cli read, 4 gateways at once", kGateways * nodes_per_gateway, four);
  Report("dialog, node by node", nodes_per_gateway, dialog);
  return true;
}

}  // namespace tickwell::bench
