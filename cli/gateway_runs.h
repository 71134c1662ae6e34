#pragma once

#include <functional>

#include "cli/console.h"
#include "cli/node_report.h"
#include "cli/options.h"

namespace tickwell::cli {

using ReportSink = std::function<void(const NodeReport& report)>;

// Works the command on every node of every gateway: a link of its own for each gateway, the
// gateways at the same time, the nodes of one gateway in turn. Each report goes to on_report
// as soon as it is known, one at a time. Returns the exit status.
int RunOnGateways(const Options& options, Console& console, const ReportSink& on_report);

}  // namespace tickwell::cli
