#include "cli/repeat.h"

#include <ctime>
#include <iomanip>
#include <map>
#include <sstream>

#include "cli/gateway_address.h"
#include "cli/gateway_runs.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// "2026-01-02T03:04:05.678Z"; only the main thread asks, so gmtime's buffer is its own.
std::string UtcStamp(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // What is left beyond the whole second, padded to three digits below: 7 ms becomes "007".
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::ostringstream text;
  text << std::put_time(std::gmtime(&seconds), "%Y-%m-%dT%H:%M:%S") << "." << std::setw(3)
       << std::setfill('0') << millis << "Z";
  return text.str();
}

}  // namespace

int RepeatRounds(const Options& options, const RunWork& work, const RunOutput& output,
                 Console& console, RunStop& stop) {
  GatewayRuns runs(options, work, console, stop);
  output.Header(true);
  int status = kExitFine;
  size_t failed = 0;
  std::map<std::string, int> failed_rounds;  // by gateway name
  int rounds = 0;
  auto next = std::chrono::steady_clock::now();
  while (!stop.requested() && (!options.count || rounds < *options.count)) {
    if (rounds != 0 && stop.WaitUntil(next)) {
      break;
    }
    const RoundStamp stamp{++rounds, UtcStamp(std::chrono::system_clock::now())};
    if (!options.json && !options.csv) {
      console.Out(Filled(Tr("round %1 at %2"), {std::to_string(stamp.round), stamp.time}));
    }
    const RoundEnd end = output.RunRound(runs, stamp);
    failed += end.failed;
    for (const std::string& gateway : end.failed_gateways) {
      ++failed_rounds[gateway];
    }
    status = end.status != kExitFine ? end.status : status;
    if (console.out_error() != 0) {
      break;
    }
    // A round that took longer than the period is followed at once, not made up for.
    next = std::max(next + *options.every, std::chrono::steady_clock::now());
  }
  if (!options.quiet) {
    const std::string of_rounds =
        Filled(rounds == 1 ? Tr("%1 round") : Tr("%1 rounds"), {std::to_string(rounds)});
    console.Err("tickwell-cli: " +
                Filled(failed == 1 ? Tr("%1, %2 failed read") : Tr("%1, %2 failed reads"),
                       {of_rounds, std::to_string(failed)}));
    for (const GatewayWork& gateway : work.gateways) {
      const std::string name = GatewayName(gateway.gateway);
      console.Err("tickwell-cli: " +
                  Filled(Tr("%1 of %2 failed on %3"),
                         {std::to_string(failed_rounds[name]), of_rounds, name}));
    }
  }
  return status;
}

}  // namespace tickwell::cli
