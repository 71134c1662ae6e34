// Measures exchanges against the simulated gateway over loopback, beside the floor that the
// protocol's fixed 100 ms steps set, and what an open, idle link costs.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "protocol/commands.h"
#include "protocol/exchange.h"
#include "protocol/model_tables.h"
#include "protocol/node_mirror.h"
#include "sim/simulator.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Bench {
  sim::Simulator sim;
  GatewayLink link;
  NodeMirror mirror;
  ResponseTarget target{&link.identity(), &mirror};
  Exchange exchange{link, [] {}};

  explicit Bench(sim::SimulatorOptions options) : sim(std::move(options)) {}

  bool Open() {
    link.SetMode(LinkMode::kLan);
    link.SetHost(sim.host());
    link.SetPort(std::to_string(sim.port()));
    link.SetHandler(&target, &HandleResponse);
    if (link.OpenLink() != 0) {
      return false;
    }
    link.SetNode(1);
    return true;
  }

  // Model, running state, enable bits and every output's times, as a connect does.
  bool IdentifyAndRead() {
    if (exchange.SendCommand(command::AskModel()) != 0) {
      return false;
    }
    mirror.output_count = OutputCountForModel(link.identity().model_code);
    bool ok = exchange.SendCommand(command::AskRunning()) == 0 &&
              exchange.SendCommand(command::AskEnableBits()) == 0;
    for (int channel = 0; ok && channel < mirror.output_count; ++channel) {
      ok = exchange.SendCommand(command::AskTimes(channel)) == 0;
    }
    return ok;
  }
};

void Report(const char* what, const std::vector<double>& ms, double floor_ms) {
  const double median = Percentile(ms, 0.5);
  const double p95 = Percentile(ms, 0.95);
  std::printf("%-28s n=%-4zu median %8.1f ms  p95 %8.1f ms  floor %7.1f ms  median/floor %.3f\n",
              what, ms.size(), median, p95, floor_ms, median / floor_ms);
}

int Run(int exchanges, int sequences) {
  sim::SimulatorOptions options;
  options.listen_port = 0;
  Bench bench(options);
  if (bench.sim.Start() != 0 || !bench.Open()) {
    std::fprintf(stderr, "cannot reach the simulated gateway\n");
    return 1;
  }
  const Timing& timing = bench.link.timing();

  std::vector<double> exchange_ms;
  for (int i = 0; i < exchanges; ++i) {
    const auto start = Clock::now();
    if (bench.exchange.SendCommand(command::AskRunning()) != 0) {
      std::fprintf(stderr, "exchange %d failed\n", i);
      return 1;
    }
    exchange_ms.push_back(Ms(Clock::now() - start));
  }
  Report("exchange (OJ)", exchange_ms, Ms(timing.exchange_step));

  // The idle link: only its receive thread polls; the simulator sleeps in poll().
  const double idle_seconds = 2.0;
  const double cpu_before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
  const double idle_cpu = ProcessCpuSeconds() - cpu_before;
  bench.link.CloseLink();

  std::vector<double> sequence_ms;
  for (int i = 0; i < sequences; ++i) {
    const auto start = Clock::now();
    if (!bench.Open() || !bench.IdentifyAndRead()) {
      std::fprintf(stderr, "connect sequence %d failed\n", i);
      return 1;
    }
    sequence_ms.push_back(Ms(Clock::now() - start));
    bench.link.CloseLink();
  }
  // Open waits one idle pause; then model, running state, enable bits and five outputs' times.
  const double sequence_floor = Ms(timing.idle_poll) + 8 * Ms(timing.exchange_step);
  Report("connect-identify-read (5)", sequence_ms, sequence_floor);

  std::printf("%-28s %.3f ms CPU per second = %.4f %% of a core\n", "idle open link",
              idle_cpu / idle_seconds * 1000.0, idle_cpu / idle_seconds * 100.0);
  return 0;
}

}  // namespace
}  // namespace tickwell

int main(int argc, char** argv) {
  int exchanges = 100;
  int sequences = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--exchanges") == 0 && i + 1 < argc) {
      exchanges = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--sequences") == 0 && i + 1 < argc) {
      sequences = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: tickwell-bench [--exchanges N] [--sequences N]\n");
      return 2;
    }
  }
  if (exchanges < 1 || sequences < 1) {
    std::fprintf(stderr, "tickwell-bench: counts must be at least 1\n");
    return 2;
  }
  return tickwell::Run(exchanges, sequences);
}
