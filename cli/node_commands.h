#pragma once

#include "cli/node_report.h"
#include "cli/options.h"
#include "cli/reply_source.h"
#include "protocol/session.h"

namespace tickwell::cli {

// Runs the command on the session's node with the exchanges the dialog makes for it, and
// reports what came of it; report.gateway is left to the caller. replies watches the session's
// link.
NodeReport RunNodeCommand(Session& session, const ReplySource& replies, int node, Command command,
                          const SettingsChange& settings);

}  // namespace tickwell::cli
