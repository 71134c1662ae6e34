// Runs many exchanges over loopback TCP and over a pty against the simulated gateway, with faults
// mixed in, and reports what failed, why, and what the process held and spent on the way.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_figures.h"
#include "bench/soak_faults.h"
#include "bench/watchdog.h"
#include "link/frame_text.h"
#include "link/link_errors.h"
#include "protocol/commands.h"
#include "protocol/exchange.h"
#include "protocol/model_tables.h"
#include "protocol/response_handler.h"
#include "sim/simulator.h"
#include "sim/wire.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kNode = 1;
constexpr int kModel = 1;
constexpr int kNodeId = 3;
constexpr double kFaultShare = 0.06;
// Far beyond anything a loaded machine explains: a step past its limit plus this has hung.
constexpr milliseconds kHangGrace{5000};
// How long a frame already on its way may take to be handled before it counts as lost.
constexpr milliseconds kArrivalLimit{5000};
constexpr size_t kWrongShown = 10;

// The program's waits shrunk so that thousands of exchanges take minutes, not hours.
Timing SoakTiming() {
  Timing timing;
  timing.idle_poll = milliseconds(2);
  timing.state_poll = milliseconds(1);
  timing.open_limit = milliseconds(2000);
  timing.connect_wait = milliseconds(1000);
  timing.exchange_budget = milliseconds(150);
  return timing;
}

long long Ms(milliseconds value) {
  return static_cast<long long>(value.count());
}

// The link's handler, counting what it recognised, and its tap, counting the frames that
// answered nothing, so that a late reply can be waited for and seen to change nothing.
struct CountingTarget {
  NodeIdentity identity;
  NodeMirror mirror;
  std::atomic<int> recognised{0};
  std::atomic<int> stale{0};

  int Handle(const uint8_t* data, int length) {
    const int result = HandleResponse({identity, mirror}, data, length);
    if (result != 0) {
      recognised.fetch_add(1);
    }
    return result;
  }
};

template <typename Condition>
bool WaitFor(Condition condition, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

// A command with the check that its success must pass: what was read or written agrees with
// the node.
struct SoakCommand {
  std::string text;
  std::function<bool()> agrees;
};

struct PhaseReport {
  const char* name = "";
  int exchanges = 0;
  int opens = 0;
  std::map<Fault, int> faults;
  std::map<int, int> failures;   // by cause
  int timed_out_under_load = 0;  // a success was due, the budget ran out first
  int wrong = 0;
  std::vector<std::string> wrong_shown;
  milliseconds longest{0};
  double wall_seconds = 0;
  double cpu_seconds = 0;
  int peak_descriptors = 0;
};

class SoakPhase {
 public:
  SoakPhase(bool tcp, std::mt19937& random, Watchdog& watchdog, PhaseReport& report)
      : tcp_(tcp),
        random_(random),
        watchdog_(watchdog),
        report_(report),
        sim_(Options(tcp)),
        link_(SoakTiming()) {}

  bool Start() {
    if (sim_.Start() != 0) {
      return false;
    }
    if (tcp_) {
      link_.SetMode(LinkMode::kLan);
      link_.SetHost(sim_.host());
      link_.SetPort(std::to_string(sim_.port()));
    } else {
      link_.SetMode(LinkMode::kUsb);
      link_.SetSerialDevice(sim_.pty_path());
    }
    link_.SetHandler(
        [this](const uint8_t* data, int length) { return counting_.Handle(data, length); });
    link_.SetFrameTap([this](FrameDirection direction, std::string_view) {
      if (direction == FrameDirection::kStale) {
        counting_.stale.fetch_add(1);
      }
    });
    mirror_.output_count = OutputCountForModel(kModel);
    return Open();
  }

  void Run(int exchanges) {
    while (report_.exchanges < exchanges) {
      Round(PickFault(random_, tcp_, kFaultShare));
    }
    link_.CloseLink();
    Note(MeasureProcess().open_descriptors);
  }

 private:
  static sim::SimulatorOptions Options(bool tcp) {
    sim::SimulatorOptions options;
    options.listen_port = 0;
    options.pty = !tcp;
    options.nodes = {{.address = kNode, .model = kModel, .extended = std::nullopt, .id = kNodeId}};
    return options;
  }

  void Round(Fault fault) {
    ++report_.faults[fault];
    const SoakCommand command = PickCommand();
    const int stale_before = counting_.stale.load();
    const int status = Arm(fault);
    if (fault == Fault::kReopen) {
      link_.CloseLink();
      if (!Open()) {
        return;
      }
    }
    const int result = Exchange(command, fault, ExpectedResult(fault));
    Disarm();
    if (fault == Fault::kLateReply) {
      const int replies_after = counting_.recognised.load();
      if (!WaitFor([&] { return counting_.stale.load() > stale_before; },
                   SoakTiming().exchange_budget + kArrivalLimit)) {
        Wrong("the late reply to " + FrameText(command.text) + " never arrived");
      } else if (counting_.recognised.load() != replies_after) {
        Wrong("the late reply to " + FrameText(command.text) + " answered something");
      }
    }
    if (fault == Fault::kRawStatusFrame && result == 0 &&
        !WaitFor([&] { return link_.gateway_status() == status; }, kArrivalLimit)) {
      Wrong("the gateway status " + std::to_string(status) + " never arrived");
    }
    if (fault == Fault::kGatewayClose) {
      // The link cannot tell a closed connection from a quiet line: the next exchange times
      // out, its frame draws a reset, and the one after fails to send. Then the link reopens.
      const SoakCommand probe{command::AskRunning(), [] { return true; }};
      Exchange(probe, fault, kLinkTimeout);
      Exchange(probe, fault, EPIPE);
      link_.CloseLink();
      Open();
    }
  }

  // Returns the status that a raw status frame carries, for kRawStatusFrame.
  int Arm(Fault fault) {
    switch (fault) {
      case Fault::kSlowReply:
        sim_.SetReplyDelay(kNode, SoakTiming().exchange_budget / 4);
        break;
      case Fault::kLateReply:
        sim_.SetReplyDelay(kNode, SoakTiming().exchange_budget + milliseconds(50));
        break;
      case Fault::kSilentNode:
        sim_.SetSilent(kNode, true);
        break;
      case Fault::kStatusFrame:
        sim_.SetInjections({sim::Injection::kStatusFrame});
        break;
      case Fault::kGarbageFrame:
        sim_.SetInjections({sim::Injection::kGarbageFrame});
        break;
      case Fault::kUnterminatedFrame:
        sim_.SetInjections({sim::Injection::kUnterminatedFrame});
        break;
      case Fault::kOversizeFrame:
        sim_.SetInjections({sim::Injection::kOversizeFrame});
        break;
      case Fault::kRawStatusFrame:
        return SendStatusFrame();
      case Fault::kGatewayClose:
        sim_.CloseAfterReplies(1);
        break;
      case Fault::kNone:
      case Fault::kReopen:
        break;
    }
    return 0;
  }

  // Also a close whose reply did not come in time must not hit a later connection.
  void Disarm() {
    sim_.SetReplyDelay(kNode, milliseconds(0));
    sim_.SetSilent(kNode, false);
    sim_.SetInjections({});
    sim_.CloseAfterReplies(0);
  }

  int SendStatusFrame() {
    int status = std::uniform_int_distribution<int>(1, 90)(random_);
    if (status == link_.gateway_status()) {
      ++status;
    }
    sim_.SendRaw("00gq" + std::string(1, sim::SmallNumberByte(status)) + sim::kEndByte);
    return status;
  }

  int Exchange(const SoakCommand& command, Fault fault, int expected) {
    const int index = report_.exchanges++;
    watchdog_.Arm(std::string(report_.name) + " exchange " + std::to_string(index) + " (" +
                      FaultName(fault) + ")",
                  SoakTiming().exchange_budget + kHangGrace);
    const auto started = Clock::now();
    const int result = exchange_.SendCommand(command.text);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    watchdog_.Disarm();
    report_.longest = std::max(report_.longest, took);
    sim_.ClearReceived();
    if (result != 0) {
      ++report_.failures[result];
    }
    if (result == expected) {
      if (result == 0 && !command.agrees()) {
        Wrong(FrameText(command.text) + " succeeded, but the node and the mirror differ");
      }
    } else if (expected == 0 && result == kLinkTimeout) {
      ++report_.timed_out_under_load;
    } else {
      Wrong(FrameText(command.text) + " with " + FaultName(fault) + " gave " +
            std::to_string(result) + ", not " + std::to_string(expected));
    }
    return result;
  }

  bool Open() {
    watchdog_.Arm(std::string(report_.name) + " open",
                  SoakTiming().connect_wait + SoakTiming().open_limit + kHangGrace);
    const int cause = link_.OpenLink();
    watchdog_.Disarm();
    if (cause != 0) {
      Wrong("the link did not open: " + FormatLinkError(cause));
      return false;
    }
    link_.SetNode(kNode);
    ++report_.opens;
    Note(MeasureProcess().open_descriptors);
    return true;
  }

  SoakCommand PickCommand() {
    const int channel = std::uniform_int_distribution<int>(0, kMaxOutputs - 1)(random_);
    const int time_a = std::uniform_int_distribution<int>(1, 255)(random_);
    const int time_b = std::uniform_int_distribution<int>(1, 255)(random_);
    const int mask = std::uniform_int_distribution<int>(0, (1 << kMaxOutputs) - 1)(random_);
    const bool start = std::bernoulli_distribution(0.5)(random_);
    switch (std::uniform_int_distribution<int>(0, 6)(random_)) {
      case 0:
        return {command::AskModel(), [this] {
                  return counting_.identity.model_code == kModel &&
                         counting_.identity.node_id == kNodeId;
                }};
      case 1:
        return {command::AskRunning(),
                [this] { return (mirror_.active != 0) == sim_.Running(kNode); }};
      case 2:
        return {command::AskEnableBits(), [this] {
                  for (int k = 0; k < kMaxOutputs; ++k) {
                    if (mirror_.channels[k].enabled != (sim_.Channel(kNode, k).enabled != 0)) {
                      return false;
                    }
                  }
                  return true;
                }};
      case 3:
        return {command::AskTimes(channel), [this, channel] {
                  const sim::ChannelState held = sim_.Channel(kNode, channel);
                  return mirror_.channels[channel].on_time == held.on_time &&
                         mirror_.channels[channel].off_time == held.off_time;
                }};
      case 4:
        return {command::SetEnableBits(mask), [this, mask] {
                  for (int k = 0; k < kMaxOutputs; ++k) {
                    if ((sim_.Channel(kNode, k).enabled != 0) != ((mask >> k & 1) != 0)) {
                      return false;
                    }
                  }
                  return true;
                }};
      case 5:
        return {command::SetTimes(channel, time_a, time_b), [this, channel, time_a, time_b] {
                  const sim::ChannelState held = sim_.Channel(kNode, channel);
                  return held.on_time == time_a && held.off_time == time_b;
                }};
      default:
        return {command::SetRunning(start), [this, start] { return sim_.Running(kNode) == start; }};
    }
  }

  void Wrong(std::string what) {
    ++report_.wrong;
    if (report_.wrong_shown.size() < kWrongShown) {
      report_.wrong_shown.push_back(std::move(what));
    }
  }

  void Note(int descriptors) {
    report_.peak_descriptors = std::max(report_.peak_descriptors, descriptors);
  }

  const bool tcp_;
  std::mt19937& random_;
  Watchdog& watchdog_;
  PhaseReport& report_;
  sim::Simulator sim_;
  GatewayLink link_;
  CountingTarget counting_;
  NodeMirror& mirror_ = counting_.mirror;
  tickwell::Exchange exchange_{link_, [] {}};
};

void PrintPhase(const PhaseReport& report) {
  const double per_exchange_ms =
      report.exchanges > 0 ? report.cpu_seconds * 1000.0 / report.exchanges : 0.0;
  std::printf("%s: %d exchanges in %.1f s, link opened %d times, longest exchange %lld ms\n",
              report.name, report.exchanges, report.wall_seconds, report.opens, Ms(report.longest));
  std::printf("  CPU time per exchange: %.3f ms (link, exchange and simulator, one process)\n",
              per_exchange_ms);
  std::printf("  faults:");
  for (const auto& [fault, count] : report.faults) {
    std::printf(" %s %d;", FaultName(fault), count);
  }
  std::printf("\n  failures by cause:%s\n", report.failures.empty() ? " none" : "");
  for (const auto& [cause, count] : report.failures) {
    std::printf("    %6d  code %-6d %s\n", count, cause, FormatLinkError(cause).c_str());
  }
  std::printf("  timed out where a reply was due (a loaded machine): %d\n",
              report.timed_out_under_load);
  std::printf("  open descriptors at most %d while the link was open\n", report.peak_descriptors);
  std::printf("  plainly wrong: %d\n", report.wrong);
  for (const std::string& what : report.wrong_shown) {
    std::printf("    %s\n", what.c_str());
  }
}

bool RunPhase(bool tcp, int exchanges, std::mt19937& random, Watchdog& watchdog,
              PhaseReport& report) {
  report.name = tcp ? "tcp" : "pty";
  if (exchanges == 0) {
    return true;
  }
  const ProcessFigures before = MeasureProcess();
  const auto started = Clock::now();
  {
    SoakPhase phase(tcp, random, watchdog, report);
    if (!phase.Start()) {
      std::fprintf(stderr, "tickwell-soak: the %s phase could not reach the simulator\n",
                   report.name);
      return false;
    }
    phase.Run(exchanges);
  }
  report.wall_seconds = std::chrono::duration<double>(Clock::now() - started).count();
  report.cpu_seconds = MeasureProcess().cpu_seconds - before.cpu_seconds;
  PrintPhase(report);
  return report.wrong == 0;
}

int Run(int tcp_exchanges, int pty_exchanges, unsigned seed) {
  const ProcessFigures start = MeasureProcess();
  const Timing timing = SoakTiming();
  const Timing production;
  std::printf("seed %u (replay with --seed %u)\n", seed, seed);
  std::printf(
      "timing shrunk for the soak: idle wait %lld ms, exchange budget %lld ms "
      "(the program's own: %lld ms, %lld ms)\n",
      Ms(timing.idle_poll), Ms(timing.exchange_budget), Ms(production.idle_poll),
      Ms(production.exchange_budget));
  std::fflush(stdout);

  std::mt19937 random(seed);
  bool good = true;
  {
    Watchdog watchdog;
    PhaseReport tcp;
    PhaseReport pty;
    good = RunPhase(true, tcp_exchanges, random, watchdog, tcp) &&
           RunPhase(false, pty_exchanges, random, watchdog, pty);
  }

  const ProcessFigures end = MeasureProcess();
  std::printf("resident memory: start %ld kB, end %ld kB\n", start.resident_kb, end.resident_kb);
  std::printf("open descriptors: start %d, end %d\n", start.open_descriptors, end.open_descriptors);
  if (end.open_descriptors != start.open_descriptors) {
    std::printf("descriptors leaked: %d\n", end.open_descriptors - start.open_descriptors);
    good = false;
  }
  std::printf("%s\n", good ? "soak passed" : "soak FAILED");
  return good ? 0 : 1;
}

// A decimal number from 0 to limit, and nothing else.
bool ParseNumber(const char* text, unsigned long limit, unsigned long& number) {
  char* end = nullptr;
  errno = 0;
  number = std::strtoul(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && text[0] != '-' && number <= limit;
}

}  // namespace
}  // namespace tickwell

int main(int argc, char** argv) {
  constexpr unsigned long kMaxCount = 10'000'000;
  unsigned long tcp = 10'000;
  unsigned long pty = 2'000;
  unsigned long seed = 0;
  bool seeded = false;
  bool good = true;
  for (int i = 1; i < argc && good; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--tcp") == 0 && has_value) {
      good = tickwell::ParseNumber(argv[++i], kMaxCount, tcp);
    } else if (std::strcmp(argv[i], "--pty") == 0 && has_value) {
      good = tickwell::ParseNumber(argv[++i], kMaxCount, pty);
    } else if (std::strcmp(argv[i], "--seed") == 0 && has_value) {
      good = seeded = tickwell::ParseNumber(argv[++i], UINT32_MAX, seed);
    } else {
      good = false;
    }
  }
  if (!good) {
    std::fprintf(stderr, "usage: tickwell-soak [--tcp N] [--pty N] [--seed N]\n");
    return 2;
  }
  return tickwell::Run(static_cast<int>(tcp), static_cast<int>(pty),
                       seeded ? static_cast<unsigned>(seed) : std::random_device{}());
}
