#pragma once

#include "cli/node_report.h"
#include "cli/options.h"
#include "protocol/session.h"

namespace tickwell::cli {

// Runs the command on node with the exchanges the dialog makes for it, and reports what came of
// it; report.gateway is left to the caller.
NodeReport RunNodeCommand(Session& session, int node, Command command,
                          const SettingsChange& settings);

}  // namespace tickwell::cli
