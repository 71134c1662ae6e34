#include "cli/run_output.h"

#include <algorithm>

#include "cli/csv_report.h"
#include "cli/gateway_address.h"
#include "cli/progress.h"
#include "cli/report_format.h"
#include "messages/display_width.h"
#include "messages/translate.h"

namespace tickwell::cli {

RunOutput::RunOutput(const Options& options, const RunWork& work, Console& console, bool progress)
    : options_(options), work_(work), console_(console), progress_(progress) {
  for (const GatewayWork& gateway : work.gateways) {
    width_ = std::max(width_, DisplayWidth(GatewayName(gateway.gateway)));
  }
}

void RunOutput::Header(bool timed) const {
  if (options_.csv) {
    console_.Out(CsvHeader(options_.command, timed));
  } else if (!options_.json) {
    console_.Out(PlainHeader(options_.command, width_));
  }
}

std::string RunOutput::Line(const NodeReport& report,
                            const std::optional<RoundStamp>& stamp) const {
  if (options_.csv) {
    return CsvLine(options_.command, report, stamp);
  }
  if (options_.json) {
    return JsonLine(options_.command, report, stamp);
  }
  return PlainLine(options_.command, report, width_);
}

RoundEnd RunOutput::RunRound(GatewayRuns& runs, const std::optional<RoundStamp>& stamp) const {
  const bool scan = options_.command == Command::kScan;
  Progress progress(console_, progress_, scan, work_.node_count());
  size_t answered = 0;
  RoundEnd end;
  end.status = runs.Round([&](const NodeReport& report) {
    progress.NodeDone(scan ? report.answered() : report.fine());
    if (!report.fine() && report.started && !report.interrupted) {
      ++end.failed;
      end.failed_gateways.insert(report.gateway);
    }
    // A silent address is what a scan finds out, not a line of its own.
    if (report.silent) {
      return;
    }
    answered += report.answered() ? 1 : 0;
    if (stamp && report.reopened && !options_.json && !options_.csv) {
      console_.Out(PlainReopenLine(report, width_));
    }
    if (!console_.Out(Line(report, stamp)) && report.wrote) {
      end.unreported_writes.push_back(
          Filled(Tr("%1 node %2"), {report.gateway, std::to_string(report.node)}));
    }
  });
  if (scan && !options_.json && !options_.csv) {
    console_.Out(Filled(Tr("%1 of %2 addresses answered"),
                        {std::to_string(answered), std::to_string(work_.node_count())}));
  }
  return end;
}

}  // namespace tickwell::cli
