#pragma once

#include "cli/node_report.h"
#include "cli/node_work.h"
#include "cli/options.h"
#include "protocol/session.h"

namespace tickwell::cli {

// Runs the options' command on the node with the exchanges the dialog makes for it, and reports
// what came of it; report.gateway is left to the caller. An apply with dry_run reads the node and
// reports what its write would change, and writes nothing.
NodeReport RunNodeCommand(Session& session, const NodeWork& work, const Options& options);

}  // namespace tickwell::cli
