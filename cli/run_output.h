#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/gateway_runs.h"
#include "cli/node_report.h"
#include "cli/node_work.h"
#include "cli/options.h"

namespace tickwell::cli {

// What a round of the run amounted to.
struct RoundEnd {
  int status = kExitFine;
  size_t failed = 0;  // nodes that failed, not those the stop kept from being worked on
  std::set<std::string> failed_gateways;  // by name, those of the nodes that failed
  // "GATEWAY node N" of each node that may have been changed but whose line standard output did
  // not take.
  std::vector<std::string> unreported_writes;
};

// A run's lines on standard output, in the form the options ask for: a table for people, JSON
// lines or CSV; with progress on standard error while a round goes on, when it is shown.
class RunOutput {
 public:
  RunOutput(const Options& options, const RunWork& work, Console& console, bool progress);

  // The table's or the CSV's header; JSON has none.
  void Header(bool timed) const;
  // Runs one round of the work and prints it: each node's line as its report comes, then for a scan
  // the count of those that answered. stamp: the round's, in a repeat, where a table says before a
  // node's line that its link was opened again.
  RoundEnd RunRound(GatewayRuns& runs, const std::optional<RoundStamp>& stamp) const;

 private:
  std::string Line(const NodeReport& report, const std::optional<RoundStamp>& stamp) const;

  const Options& options_;
  const RunWork& work_;
  Console& console_;
  const bool progress_;
  size_t width_ = 0;  // of the widest gateway name
};

}  // namespace tickwell::cli
