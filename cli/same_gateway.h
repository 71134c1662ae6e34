#pragma once

#include <functional>
#include <string>

#include "cli/parsed.h"
#include "cli/run_work.h"

namespace tickwell::cli {

// The address that the link to a LAN gateway connects to, in numbers ("127.0.0.1:10003"): the
// resolver's first IPv4 address, as the link's open takes it. Empty for a host that does not
// resolve and for a serial device.
std::string ConnectAddress(const Endpoint& gateway);

using AddressOf = std::function<std::string(const Endpoint&)>;

// Gateways under other names that connect to one address are one gateway, worked on over one
// link under the first name, with a note: the nodes of a later name follow the first's. A node
// under two names with the same work (the same node given to every gateway, or the same line of
// a file) is worked on once; with other work, from another line, it is refused as a node given
// twice. Gateways whose address is not known stay as they are.
Parsed<RunWork> JoinSameGateways(RunWork work, const AddressOf& address_of);

}  // namespace tickwell::cli
