#include "cli/gateway_runs.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/cause_text.h"
#include "cli/frame_trace.h"
#include "cli/gateway_address.h"
#include "cli/node_commands.h"
#include "link/gateway_link.h"
#include "messages/translate.h"
#include "protocol/session.h"

namespace tickwell::cli {

// One gateway's link and session, opened for the first node and again once the gateway hangs up.
class GatewayRun {
 public:
  GatewayRun(const GatewayWork& work, const Options& options, Console& console, RunStop& stop)
      : work_(work),
        gateway_(work.gateway),
        name_(GatewayName(work.gateway)),
        options_(options),
        stop_(stop),
        trace_(console, name_),
        link_(LinkTiming(options)),
        session_(link_),
        stoppable_(stop, session_) {
    if (options_.verbose) {
      link_.SetFrameTap([this](FrameDirection direction, std::string_view frame) {
        trace_.Frame(direction, frame);
      });
    }
  }
  ~GatewayRun() { session_.Close(); }
  GatewayRun(const GatewayRun&) = delete;
  GatewayRun& operator=(const GatewayRun&) = delete;

  const GatewayWork& work() const { return work_; }

  // The command on the node, the first of its round or not; not started once the run is
  // stopped, failed with the open's cause while the link cannot be opened.
  NodeReport Work(const NodeWork& node, bool round_start) {
    std::optional<int> reopened;
    if (!stop_.requested()) {
      reopened = Ready(round_start);
    }
    NodeReport report;
    report.node = node.node;
    if (stop_.requested()) {
      report.started = false;
      report.error = Told([] { return Tr(kNotStartedText); });
    } else if (open_cause_ != 0) {
      report.error = open_failure_;
    } else {
      const auto start = std::chrono::steady_clock::now();
      report = RunNodeCommand(session_, node, options_);
      if (options_.verbose) {
        trace_.NodeDone(node.node, std::chrono::steady_clock::now() - start);
      }
    }
    report.gateway = name_;
    report.reopened = reopened;
    return report;
  }

 private:
  static Timing LinkTiming(const Options& options) {
    Timing timing;
    timing.exchange_budget = options.exchange_budget;
    return timing;
  }

  // The link opened for the first node, and opened again for a later one when the gateway has
  // hung up: once for each hang-up, since an open that fails fails the nodes left. A round
  // starts with another open after one that failed too, so that a gateway that comes back is
  // read again. Returns what the link was opened again after (see NodeReport::reopened).
  std::optional<int> Ready(bool round_start) {
    if (!opened_) {
      opened_ = true;
      Open();
      return std::nullopt;
    }
    const int lost = open_cause_ == 0 ? link_.LossCause() : 0;
    if (lost == 0 && !(round_start && open_cause_ != 0)) {
      return std::nullopt;
    }
    if (options_.verbose) {
      trace_.Note(lost != 0 ? Tr("the gateway has hung up; opening the link again")
                            : Tr("the last open failed; opening the link again"));
    }
    session_.Close();
    Open();
    return lost;
  }

  void Open() {
    const auto start = std::chrono::steady_clock::now();
    open_cause_ = session_.Open(gateway_);
    const ConnectAttempt attempt = link_.last_connect_attempt();
    open_failure_ = open_cause_ == 0
                        ? Message()
                        : Told([&] { return OpenFailureText(open_cause_, gateway_, attempt); });
    if (options_.verbose) {
      trace_.Open(attempt.address, std::chrono::steady_clock::now() - start, open_failure_.shown);
    }
  }

  const GatewayWork& work_;
  const Endpoint& gateway_;
  const std::string name_;
  const Options& options_;
  RunStop& stop_;
  // Outlives the link that calls it.
  FrameTrace trace_;
  GatewayLink link_;
  Session session_;
  const RunStop::Member stoppable_;
  bool opened_ = false;
  int open_cause_ = 0;
  Message open_failure_;  // the text of open_cause_
};

namespace {

// Every node of one gateway, in the order given. Returns whether every one was fine.
bool RunOnGateway(GatewayRun& run, Console& console,
                  const std::function<void(NodeReport&)>& report_node) {
  bool fine = true;
  bool round_start = true;
  for (const NodeWork& node : run.work().nodes) {
    // Nobody would learn what came of more nodes.
    if (console.out_error() != 0) {
      return false;
    }
    NodeReport report = run.Work(node, round_start);
    round_start = false;
    fine = fine && report.fine();
    report_node(report);
  }
  return fine;
}

}  // namespace

GatewayRuns::GatewayRuns(const Options& options, const RunWork& work, Console& console,
                         RunStop& stop)
    : console_(console) {
  for (const GatewayWork& gateway : work.gateways) {
    runs_.push_back(std::make_unique<GatewayRun>(gateway, options, console, stop));
  }
}

GatewayRuns::~GatewayRuns() = default;

int GatewayRuns::Round(const ReportSink& on_report) {
  std::mutex report_mutex;
  const auto report_node = [&](NodeReport& report) {
    std::lock_guard lock(report_mutex);
    on_report(report);
  };
  std::atomic<bool> fine{true};
  std::vector<std::thread> workers;
  for (const std::unique_ptr<GatewayRun>& run : runs_) {
    workers.emplace_back([&, &run = *run] {
      if (!RunOnGateway(run, console_, report_node)) {
        fine.store(false);
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  return fine.load() ? kExitFine : kExitNodeFailed;
}

}  // namespace tickwell::cli
