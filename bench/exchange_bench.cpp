// Measures exchanges against the simulated gateway over loopback, beside the least that a wait
// checking for its reply every 100 ms would take; a flood through the receive path; and what an
// open, idle link costs.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_options.h"
#include "bench/fleet_bench.h"
#include "bench/flood_server.h"
#include "protocol/commands.h"
#include "protocol/node_workflow.h"
#include "protocol/session.h"
#include "sim/simulator.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;

// A wait that checks every 100 ms ends a whole step after its send at the least.
constexpr double kPollStepMs = 100.0;
constexpr double kOpenPauseMs = 100.0;  // the open's pause on a quiet line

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
  Session session{link};

  explicit Bench(sim::SimulatorOptions options) : sim(std::move(options)) {}

  bool Open() {
    if (session.Open(LanEndpoint{sim.host(), std::to_string(sim.port())}) != 0) {
      return false;
    }
    session.SelectNode(1);
    return true;
  }
};

void Report(const char* what, const std::vector<double>& ms, double poll_floor_ms) {
  std::printf("%-28s n=%-4zu median %8.3f ms  p95 %8.3f ms  100 ms poll floor %7.1f ms\n", what,
              ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.95), poll_floor_ms);
}

// Frames of a times reply, sent as fast as loopback takes them, through the real link. Nothing
// awaits them, so each is assembled, found stale and dropped: the tap counts them.
bool Flood(size_t megabytes) {
  const std::string frame = std::string("01oi 0AFF0A") + static_cast<char>(0xC8);
  const size_t frames = megabytes * 1000 * 1000 / frame.size();
  std::string burst;
  burst.reserve(frames * frame.size());
  for (size_t i = 0; i < frames; ++i) {
    burst += frame;
  }
  bench::FloodServer server;
  GatewayLink link;
  std::atomic<size_t> delivered{0};
  link.SetMode(LinkMode::kLan);
  link.SetHost("127.0.0.1");
  link.SetPort(std::to_string(server.port()));
  link.SetFrameTap([&delivered](FrameDirection direction, std::string_view) {
    if (direction != FrameDirection::kSent) {
      delivered.fetch_add(1, std::memory_order_relaxed);
    }
  });
  if (server.port() == 0 || link.OpenLink() != 0) {
    std::fprintf(stderr, "cannot open the flood link\n");
    return false;
  }
  const double cpu_before = ProcessCpuSeconds();
  const auto start = Clock::now();
  server.Send(std::move(burst));
  const auto deadline = start + std::chrono::seconds(60);
  while (delivered.load() < frames && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double seconds = Ms(Clock::now() - start) / 1000.0;
  const double cpu = ProcessCpuSeconds() - cpu_before;
  link.CloseLink();
  std::printf(
      "%-28s %zu MB in %.3f s = %.1f MB/s, %zu of %zu frames delivered, %.0f %% of a core\n",
      "flood through the receiver", megabytes, seconds, static_cast<double>(megabytes) / seconds,
      delivered.load(), frames, cpu / seconds * 100.0);
  return delivered.load() == frames;
}

int Run(int exchanges, int sequences, size_t flood_megabytes, int fleet_nodes) {
  sim::SimulatorOptions options;
  options.listen_port = 0;
  Bench bench(options);
  if (bench.sim.Start() != 0 || !bench.Open()) {
    std::fprintf(stderr, "cannot reach the simulated gateway\n");
    return 1;
  }

  std::vector<double> exchange_ms;
  for (int i = 0; i < exchanges; ++i) {
    const auto start = Clock::now();
    if (bench.session.SendCommand(command::AskRunning()) != 0) {
      std::fprintf(stderr, "exchange %d failed\n", i);
      return 1;
    }
    exchange_ms.push_back(Ms(Clock::now() - start));
  }
  Report("exchange (OJ)", exchange_ms, kPollStepMs);

  // The idle link: only its receive thread waits; the simulator sleeps in poll().
  const double idle_seconds = 2.0;
  const double cpu_before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
  const double idle_cpu = ProcessCpuSeconds() - cpu_before;
  bench.session.Close();

  std::vector<double> sequence_ms;
  for (int i = 0; i < sequences; ++i) {
    const auto start = Clock::now();
    if (!bench.Open() || !workflow::Connect(bench.session).connected()) {
      std::fprintf(stderr, "connect sequence %d failed\n", i);
      return 1;
    }
    sequence_ms.push_back(Ms(Clock::now() - start));
    bench.session.Close();
  }
  // Open waits one idle pause; then model, running state, enable bits and five outputs' times.
  Report("connect-identify-read (5)", sequence_ms, kOpenPauseMs + 8 * kPollStepMs);

  std::printf("%-28s %.3f ms CPU per second = %.4f %% of a core\n", "idle open link",
              idle_cpu / idle_seconds * 1000.0, idle_cpu / idle_seconds * 100.0);
  return Flood(flood_megabytes) && bench::RunFleet(fleet_nodes) ? 0 : 1;
}

}  // namespace
}  // namespace tickwell

int main(int argc, char** argv) {
  const auto parsed =
      tickwell::ParseBenchCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, "tickwell-bench");
  }
  const tickwell::BenchOptions& options = parsed.options;
  return tickwell::Run(options.exchanges, options.sequences,
                       static_cast<size_t>(options.flood_megabytes), options.fleet_nodes);
}
