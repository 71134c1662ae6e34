#include "cli/restore_work.h"

#include <algorithm>

#include "cli/data_file.h"
#include "cli/gateway_address.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

using Work = Parsed<std::vector<GatewayWork>>;

std::string Names(const std::vector<Endpoint>& gateways) {
  std::string names;
  for (const Endpoint& gateway : gateways) {
    names.append(names.empty() ? "" : ", ").append(GatewayName(gateway));
  }
  return names;
}

}  // namespace

Work RestoreWork(const Backup& backup, const std::vector<Endpoint>& gateways,
                 const std::vector<int>& nodes, const std::string& file) {
  std::vector<GatewayWork> work;
  for (const Endpoint& gateway : gateways) {
    work.push_back({gateway, {}});
  }
  if (!nodes.empty()) {
    if (nodes.size() != 1 || backup.nodes.size() != 1) {
      return Work::Failure(
          Filled(Tr("--node with --from takes one node, for a file of one node; %1 holds %2"),
                 {DataFileName(file), std::to_string(backup.nodes.size())}));
    }
    NodeWork node = backup.nodes.front().work;
    node.node = nodes.front();
    for (GatewayWork& gateway : work) {
      gateway.nodes.push_back(node);
    }
    return {std::move(work), {}};
  }
  for (const BackupNode& node : backup.nodes) {
    if (node.gateway.empty()) {
      for (GatewayWork& gateway : work) {
        gateway.nodes.push_back(node.work);
      }
      continue;
    }
    const auto own = std::find_if(work.begin(), work.end(), [&node](const GatewayWork& gateway) {
      return GatewayName(gateway.gateway) == node.gateway;
    });
    if (own == work.end()) {
      return Work::Failure(PlaceName(node.work.origin) + ": " +
                           Filled(Tr("node %1 of %2, which is not among the gateways given (%3)"),
                                  {std::to_string(node.work.node), node.gateway, Names(gateways)}));
    }
    own->nodes.push_back(node.work);
  }
  for (const GatewayWork& gateway : work) {
    if (gateway.nodes.empty()) {
      return Work::Failure(Filled(Tr("%1 holds no node of %2, a gateway given"),
                                  {DataFileName(file), GatewayName(gateway.gateway)}));
    }
  }
  return {std::move(work), {}};
}

}  // namespace tickwell::cli
