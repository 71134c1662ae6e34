#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cli/console.h"
#include "cli/node_report.h"
#include "cli/node_work.h"
#include "cli/options.h"
#include "cli/run_stop.h"

namespace tickwell::cli {

using ReportSink = std::function<void(const NodeReport& report)>;

class GatewayRun;

// The gateways of a run, each with a link of its own that stays open from round to round, and
// that a round opens again when its last open failed or the gateway has hung up.
class GatewayRuns {
 public:
  GatewayRuns(const Options& options, const RunWork& work, Console& console, RunStop& stop);
  ~GatewayRuns();
  GatewayRuns(const GatewayRuns&) = delete;
  GatewayRuns& operator=(const GatewayRuns&) = delete;

  // Works the command on every node of every gateway: the gateways at the same time, the nodes
  // of one gateway in turn. Each report goes to on_report as soon as it is known, one at a time.
  // Once stop is requested the nodes not reached are reported as not started; once standard
  // output has failed no further node is worked on. Returns the exit status.
  int Round(const ReportSink& on_report);

 private:
  Console& console_;
  std::vector<std::unique_ptr<GatewayRun>> runs_;
};

}  // namespace tickwell::cli
