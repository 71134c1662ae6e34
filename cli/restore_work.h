#pragma once

#include <string>
#include <vector>

#include "cli/parsed.h"
#include "cli/run_work.h"
#include "cli/settings_file.h"

namespace tickwell::cli {

// What apply --from works on, gateway by gateway in the order given. Each node of backup goes
// to the gateway its line names, which must be one of gateways, and each of gateways must have
// a node there; a backup whose lines name no gateway goes to every gateway. With the one node
// of nodes given, the backup's one node goes to it on every gateway, whichever it was read
// from. file names the file in the messages, with the line whose gateway was not given.
Parsed<std::vector<GatewayWork>> RestoreWork(const Backup& backup,
                                             const std::vector<Endpoint>& gateways,
                                             const std::vector<int>& nodes,
                                             const std::string& file);

}  // namespace tickwell::cli
