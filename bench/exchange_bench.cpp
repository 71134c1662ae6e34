// Measures exchanges against the simulated gateway over loopback (or a gateway outside), and
// over a serial port when one is given, beside the least that a wait checking for its reply every
// 100 ms would take; a flood through the receive path; what an open, idle link costs and how long
// its close takes.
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
#include "bench/process_cpu.h"
#include "link/link_errors.h"
#include "platform/socket_startup.h"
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

struct Bench {
  sim::Simulator sim;
  GatewayLink link;
  Session session{link};

  explicit Bench(sim::SimulatorOptions options) : sim(std::move(options)) {}

  LanEndpoint Loopback() const { return {sim.host(), std::to_string(sim.port())}; }

  bool Open(const Endpoint& endpoint) {
    if (session.Open(endpoint) != 0) {
      return false;
    }
    session.SelectNode(1);
    return true;
  }
};

void Report(const std::string& what, const std::vector<double>& ms, double poll_floor_ms) {
  std::printf("%-28s n=%-4zu median %8.3f ms  p95 %8.3f ms  100 ms poll floor %7.1f ms\n",
              what.c_str(), ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.95), poll_floor_ms);
}

// Exchanges on the open link; false when one failed.
bool TimeExchanges(Session& session, int exchanges, const std::string& what) {
  std::vector<double> exchange_ms;
  for (int i = 0; i < exchanges; ++i) {
    const auto start = Clock::now();
    if (session.SendCommand(command::AskRunning()) != 0) {
      std::fprintf(stderr, "%s %d failed\n", what.c_str(), i);
      return false;
    }
    exchange_ms.push_back(Ms(Clock::now() - start));
  }
  Report(what, exchange_ms, kPollStepMs);
  return true;
}

// Whole connects, each on a link opened afresh; false when one failed.
bool TimeSequences(Bench& bench, const Endpoint& endpoint, int sequences, const std::string& what) {
  std::vector<double> sequence_ms;
  for (int i = 0; i < sequences; ++i) {
    const auto start = Clock::now();
    if (!bench.Open(endpoint) || !workflow::Connect(bench.session).connected()) {
      std::fprintf(stderr, "%s %d failed\n", what.c_str(), i);
      return false;
    }
    sequence_ms.push_back(Ms(Clock::now() - start));
    bench.session.Close();
  }
  // Open waits one idle pause; then model, running state, enable bits and five outputs' times.
  Report(what, sequence_ms, kOpenPauseMs + 8 * kPollStepMs);
  return true;
}

// The serial port's exchanges and connects, against the simulator outside that serves it.
bool TimeSerial(Bench& bench, const std::string& device, int exchanges, int sequences) {
  const SerialEndpoint serial{device};
  if (!bench.Open(serial)) {
    std::fprintf(stderr, "cannot open the serial port %s: %s\n", device.c_str(),
                 FormatLinkError(bench.link.error()).c_str());
    return false;
  }
  const bool exchanged = TimeExchanges(bench.session, exchanges, "serial: exchange (OJ)");
  bench.session.Close();
  return exchanged && TimeSequences(bench, serial, sequences, "serial: connect-id-read (5)");
}

// CloseLink on an open, idle link, whose receive thread waits for bytes or the close alone.
bool TimeCloses(Bench& bench, const LanEndpoint& lan, int closes) {
  // Longer than the open's last step, so that the receive thread is in its wait.
  constexpr auto kSettle = std::chrono::milliseconds(50);
  std::vector<double> close_ms;
  for (int i = 0; i < closes; ++i) {
    if (!bench.Open(lan)) {
      std::fprintf(stderr, "cannot open the link to close it\n");
      return false;
    }
    std::this_thread::sleep_for(kSettle);
    const auto start = Clock::now();
    bench.link.CloseLink();
    close_ms.push_back(Ms(Clock::now() - start));
    bench.session.Close();
  }
  std::printf("%-28s n=%-4zu median %8.3f ms  max %8.3f ms\n", "CloseLink, receiver waiting",
              close_ms.size(), Percentile(close_ms, 0.5), Percentile(close_ms, 1.0));
  return true;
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

int Run(const BenchOptions& options) {
  sim::SimulatorOptions sim_options;
  sim_options.listen_port = 0;
  Bench bench(sim_options);
  // A gateway outside is measured alone: the simulator in this process does not start.
  if (!options.lan && bench.sim.Start() != 0) {
    std::fprintf(stderr, "cannot start the simulated gateway\n");
    return 1;
  }
  const LanEndpoint lan = options.lan.value_or(bench.Loopback());
  if (!bench.Open(lan)) {
    std::fprintf(stderr, "cannot reach the gateway at %s:%s\n", lan.host.c_str(), lan.port.c_str());
    return 1;
  }
  std::printf("%-28s %s\n", "TCP gateway",
              options.lan ? (lan.host + ":" + lan.port).c_str() : "the simulator in this process");
  if (!TimeExchanges(bench.session, options.exchanges, "exchange (OJ)")) {
    return 1;
  }

  // The idle link: only its receive thread waits; a simulator here sleeps in its poll.
  const double idle_seconds = options.idle_seconds;
  const double cpu_before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
  const double idle_cpu = ProcessCpuSeconds() - cpu_before;
  bench.session.Close();

  if (!TimeSequences(bench, lan, options.sequences, "connect-identify-read (5)") ||
      (!options.serial_device.empty() &&
       !TimeSerial(bench, options.serial_device, options.exchanges, options.sequences))) {
    return 1;
  }
  std::printf("%-28s %.3f ms CPU per second = %.4f %% of a core\n", "idle open link",
              idle_cpu / idle_seconds * 1000.0, idle_cpu / idle_seconds * 100.0);
  const bool fine = TimeCloses(bench, lan, options.sequences) &&
                    Flood(static_cast<size_t>(options.flood_megabytes)) &&
                    bench::RunFleet(options.fleet_nodes);
  return fine ? 0 : 1;
}

}  // namespace
}  // namespace tickwell

int main(int argc, char** argv) {
  const auto parsed =
      tickwell::ParseBenchCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, "tickwell-bench");
  }
  if (!tickwell::StartSocketLibrary()) {
    std::fprintf(stderr, "tickwell-bench: the system's socket library did not start\n");
    return 1;
  }
  return tickwell::Run(parsed.options);
}
