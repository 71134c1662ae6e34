#include "cli/node_work.h"

#include "cli/data_file.h"
#include "cli/plan.h"
#include "cli/restore_work.h"
#include "cli/same_gateway.h"
#include "cli/settings_file.h"

namespace tickwell::cli {

namespace {

// The work as the command line and its files give it, gateway by gateway.
Parsed<RunWork> GivenWork(const Options& options) {
  RunWork work;
  if (!options.plan_file.empty()) {
    const Parsed<std::string> text = ReadDataFile(options.plan_file);
    if (!text.ok()) {
      return Parsed<RunWork>::Failure(text.error);
    }
    Parsed<std::vector<GatewayWork>> plan = ParsePlan(text.value, options.plan_file);
    if (!plan.ok()) {
      return Parsed<RunWork>::Failure(plan.error);
    }
    work.gateways = std::move(plan.value);
    return {work, {}};
  }
  if (!options.from_file.empty()) {
    const Parsed<std::string> text = ReadDataFile(options.from_file);
    if (!text.ok()) {
      return Parsed<RunWork>::Failure(text.error);
    }
    Parsed<Backup> backup = ParseBackup(text.value, options.from_file);
    if (!backup.ok()) {
      return Parsed<RunWork>::Failure(backup.error);
    }
    Parsed<std::vector<GatewayWork>> restore =
        RestoreWork(backup.value, options.gateways, options.nodes, options.from_file);
    if (!restore.ok()) {
      return Parsed<RunWork>::Failure(restore.error);
    }
    work.gateways = std::move(restore.value);
    work.notes = std::move(backup.value.notes);
    return {work, {}};
  }
  std::vector<NodeWork> nodes;
  for (const int node : options.nodes) {
    nodes.push_back({node, options.settings, {}});
  }
  for (const Endpoint& gateway : options.gateways) {
    work.gateways.push_back({gateway, nodes});
  }
  return {work, {}};
}

}  // namespace

Parsed<RunWork> WorkOf(const Options& options) {
  Parsed<RunWork> given = GivenWork(options);
  if (!given.ok()) {
    return given;
  }
  // The command line's notes come first, as it is read first.
  given.value.notes.insert(given.value.notes.begin(), options.notes.begin(), options.notes.end());
  return JoinSameGateways(std::move(given.value), ConnectAddress);
}

}  // namespace tickwell::cli
