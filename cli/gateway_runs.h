#pragma once

#include <functional>

#include "cli/console.h"
#include "cli/node_report.h"
#include "cli/options.h"
#include "cli/run_stop.h"

namespace tickwell::cli {

using ReportSink = std::function<void(const NodeReport& report)>;

// Works the command on every node of every gateway: a link of its own for each gateway, the
// gateways at the same time, the nodes of one gateway in turn. Each report goes to on_report
// as soon as it is known, one at a time. Once stop is requested the nodes not reached are
// reported as not started; once standard output has failed no further node is worked on.
// Returns the exit status.
int RunOnGateways(const Options& options, Console& console, RunStop& stop,
                  const ReportSink& on_report);

}  // namespace tickwell::cli
