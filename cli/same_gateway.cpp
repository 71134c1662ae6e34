#include "cli/same_gateway.h"

#include <algorithm>
#include <future>
#include <vector>

#include "cli/gateway_address.h"
#include "link/resolved_address.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// Each lookup may wait for a name server: they are made at the same time.
std::vector<std::string> Addresses(const std::vector<GatewayWork>& gateways,
                                   const AddressOf& address_of) {
  std::vector<std::future<std::string>> lookups;
  for (const GatewayWork& gateway : gateways) {
    lookups.push_back(std::async(std::launch::async, address_of, std::cref(gateway.gateway)));
  }
  std::vector<std::string> addresses;
  for (std::future<std::string>& lookup : lookups) {
    addresses.push_back(lookup.get());
  }
  return addresses;
}

}  // namespace

std::string ConnectAddress(const Endpoint& gateway) {
  const auto* lan = std::get_if<LanEndpoint>(&gateway);
  if (lan == nullptr) {
    return {};
  }
  const Result<ResolvedAddress> resolved = ResolveIpv4(lan->host, lan->port);
  return resolved.ok() ? resolved.value.FirstText() : std::string();
}

Parsed<RunWork> JoinSameGateways(RunWork work, const AddressOf& address_of) {
  const std::vector<std::string> addresses = Addresses(work.gateways, address_of);
  RunWork joined;
  joined.notes = std::move(work.notes);
  std::vector<std::string> joined_addresses;  // of joined.gateways, in their order
  for (size_t i = 0; i < work.gateways.size(); ++i) {
    GatewayWork& gateway = work.gateways[i];
    const std::string& address = addresses[i];
    const auto first = address.empty()
                           ? joined_addresses.end()
                           : std::find(joined_addresses.begin(), joined_addresses.end(), address);
    if (first == joined_addresses.end()) {
      joined.gateways.push_back(std::move(gateway));
      joined_addresses.push_back(address);
      continue;
    }
    GatewayWork& into = joined.gateways[static_cast<size_t>(first - joined_addresses.begin())];
    const std::string later_name = GatewayName(gateway.gateway);
    const std::string first_name = GatewayName(into.gateway);
    const std::string same =
        Filled(Tr("%1 and %2 are one gateway, at %3"), {later_name, first_name, address});
    for (NodeWork& node : gateway.nodes) {
      const auto before = std::find_if(into.nodes.begin(), into.nodes.end(),
                                       [&node](const NodeWork& n) { return n.node == node.node; });
      if (before == into.nodes.end()) {
        into.nodes.push_back(std::move(node));
      } else if (before->origin != node.origin) {
        const std::string address_text = std::to_string(node.node);
        return Parsed<RunWork>::Failure(
            !before->origin ? Filled(Tr("%1: node %2 of %3 a second time: %4"),
                                     {PlaceName(node.origin), address_text, later_name, same})
                            : Filled(Tr("%1: node %2 of %3 a second time (%4): %5"),
                                     {PlaceName(node.origin), address_text, later_name,
                                      PlaceName(before->origin), same}));
      }
    }
    joined.notes.push_back(Filled(Tr("%1: worked on once, as %2"), {same, first_name}));
  }
  return {std::move(joined), {}};
}

}  // namespace tickwell::cli
