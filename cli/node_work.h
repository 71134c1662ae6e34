#pragma once

#include "cli/options.h"
#include "cli/parsed.h"
#include "cli/run_work.h"

namespace tickwell::cli {

// The run's work: every node of LIST on every gateway with SETTINGS, the nodes of apply --from
// on the gateway given, or the plan's nodes on the plan's gateways; two names of one gateway
// (by the address they resolve to) one gateway. A file that cannot be read or is not what it
// should be is a usage error.
Parsed<RunWork> WorkOf(const Options& options);

}  // namespace tickwell::cli
