#include "bench/soak_phase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "bench/process_figures.h"
#include "link/frame_text.h"
#include "link/gateway_link.h"
#include "link/link_errors.h"
#include "protocol/commands.h"
#include "protocol/exchange.h"
#include "protocol/model_tables.h"
#include "protocol/response_handler.h"
#include "sim/simulator.h"
#include "sim/wire.h"
#include "tests/support/fast_timing.h"

namespace tickwell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kNode = 1;
constexpr int kModel = 1;
constexpr int kNodeId = 3;
// The share of rounds that draw a fault: at 0.06, about 600 of 10000 rounds.
constexpr double kFaultShare = 0.06;
// Far beyond anything a loaded machine explains: a step past its limit plus this has hung.
constexpr milliseconds kHangGrace{5000};
// How long a frame already on its way may take to be handled before it counts as lost.
constexpr milliseconds kArrivalLimit{5000};

// The link's handler, counting what it recognised, and its tap, counting the frames that
// answered nothing, so that a late reply can be waited for and seen to change nothing.
struct CountingTarget {
  NodeIdentity identity;
  NodeMirror mirror;
  // Atomic, as the link's callbacks add to them while the driving thread polls them in WaitFor.
  std::atomic<int> recognised{0};
  std::atomic<int> stale{0};

  // The result goes back to the link unchanged; only a non-zero one, a frame that was recognised,
  // is counted.
  int Handle(const uint8_t* data, int length) {
    const int result = HandleResponse({identity, mirror}, data, length);
    if (result != 0) {
      recognised.fetch_add(1);
    }
    return result;
  }
};

// Polls once a millisecond. The condition is tested before the clock, so it is tried at least once
// even with a limit of 0, and a change during the last sleep still counts.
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
  // Called only after a result of 0. Those from PickCommand capture the phase, so a command must
  // not outlive it.
  std::function<bool()> agrees;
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

  // The simulator has to start first, since its port or pty path is read from it just below. The
  // handler and the tap are set before the link opens, so that no frame goes uncounted.
  bool Start() {
    if (sim_.Start() != 0) {
      return false;
    }
    if (tcp_) {
      link_.SetMode(LinkMode::kLan);
      link_.SetHost(sim_.host());
      link_.SetPort(std::to_string(sim_.port()));
    } else {
      link_.SetMode(LinkMode::kSerial);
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
    // Counts exchanges, not rounds. A gateway close takes three exchanges, so a run of 10000 that
    // meets one at 9999 ends at 10002. A reopen that fails adds none.
    while (report_.exchanges < exchanges) {
      Round(PickFault(random_, tcp_, kFaultShare));
    }
    link_.CloseLink();
    report_.NoteDescriptors(MeasureProcess().open_descriptors);
  }

 private:
  static sim::SimulatorOptions Options(bool tcp) {
    sim::SimulatorOptions options;
    // Port 0 lets the system choose a free port, so that soaks running side by side do not
    // collide.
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
        report_.Wrong("the late reply to " + FrameText(command.text) + " never arrived");
      } else if (counting_.recognised.load() != replies_after) {
        report_.Wrong("the late reply to " + FrameText(command.text) + " answered something");
      }
    }
    if (fault == Fault::kRawStatusFrame && result == 0 &&
        !WaitFor([&] { return link_.gateway_status() == status; }, kArrivalLimit)) {
      report_.Wrong("the gateway status " + std::to_string(status) + " never arrived");
    }
    if (fault == Fault::kGatewayClose) {
      // The closed connection is the link's loss: the next exchange ends with it at once, or
      // with the reset its own frame drew, should that come before the end is read. Then the
      // link reopens.
      const SoakCommand probe{command::AskRunning(), [] { return true; }};
      Exchange(probe, fault, kLinkAborted, ECONNRESET);
      link_.CloseLink();
      Open();
    }
  }

  // Returns the status that a raw status frame carries, for kRawStatusFrame.
  int Arm(Fault fault) {
    // A setting made here holds until Disarm, except the raw status frame, which is sent at once
    // and so is on its way before the exchange starts.
    switch (fault) {
      case Fault::kSlowReply:
        // A quarter of 150 ms in whole milliseconds is 37, which leaves most of the budget for a
        // slow machine.
        sim_.SetReplyDelay(kNode, SoakTiming().exchange_budget / 4);
        break;
      case Fault::kLateReply:
        // 50 ms past the budget: late enough for the exchange to time out first, soon enough to
        // keep the round short.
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
    // Resets every setting, whichever fault was armed, so that each round starts from a plain
    // simulator.
    sim_.SetReplyDelay(kNode, milliseconds(0));
    sim_.SetSilent(kNode, false);
    sim_.SetInjections({});
    sim_.CloseAfterReplies(0);
  }

  int SendStatusFrame() {
    int status = std::uniform_int_distribution<int>(1, 90)(random_);
    // The new status must differ from the one the link holds, or the wait in Round would succeed
    // before the frame arrived. With 40 held, a draw of 40 becomes 41; a draw of 90 can become 91,
    // the highest sent.
    if (status == link_.gateway_status()) {
      ++status;
    }
    sim_.SendRaw("00gq" + std::string(1, sim::SmallNumberByte(status)) + sim::kEndByte);
    return status;
  }

  // also: a second result as good as expected, where the system may give either.
  int Exchange(const SoakCommand& command, Fault fault, int expected, int also = -1) {
    // Counted before sending, so a failed exchange counts too, and the watchdog names the exchange
    // by its index from 0. Its limit is 150 + 5000 = 5150 ms, which an ordinary time-out never
    // reaches.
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
    // Counts expected failures as well: the time-out of a silent node lands here without being
    // wrong.
    if (result != 0) {
      ++report_.failures[result];
    }
    // Three outcomes: the expected result, which on success must also pass the command's own
    // check; a time-out where success was due, put down to a loaded machine; and anything else,
    // which is wrong. A success where a time-out was due is in the last group. The default of -1
    // for also means that there is no second choice.
    if (result == expected || result == also) {
      if (result == 0 && !command.agrees()) {
        report_.Wrong(FrameText(command.text) + " succeeded, but the node and the mirror differ");
      }
    } else if (expected == 0 && result == kLinkTimeout) {
      ++report_.timed_out_under_load;
    } else {
      report_.Wrong(FrameText(command.text) + " with " + FaultName(fault) + " gave " +
                    std::to_string(result) + ", not " + std::to_string(expected));
    }
    return result;
  }

  // Reports its own failure, so callers only need to stop. The watchdog covers the connect wait
  // and the open limit together, plus the grace.
  bool Open() {
    watchdog_.Arm(std::string(report_.name) + " open",
                  SoakTiming().connect_wait + SoakTiming().open_limit + kHangGrace);
    const int cause = link_.OpenLink();
    watchdog_.Disarm();
    if (cause != 0) {
      report_.Wrong("the link did not open: " + FormatLinkError(cause));
      return false;
    }
    link_.SetNode(kNode);
    ++report_.opens;
    report_.NoteDescriptors(MeasureProcess().open_descriptors);
    return true;
  }

  // Each value is drawn in a statement of its own, used or not, which fixes the order of the
  // draws. Drawn inside one argument list their order would be up to the compiler, and a seed
  // might not replay the same run.
  SoakCommand PickCommand() {
    const int channel = std::uniform_int_distribution<int>(0, kMaxOutputs - 1)(random_);
    const int time_a = std::uniform_int_distribution<int>(1, 255)(random_);
    const int time_b = std::uniform_int_distribution<int>(1, 255)(random_);
    const int mask = std::uniform_int_distribution<int>(0, (1 << kMaxOutputs) - 1)(random_);
    const bool start = std::bernoulli_distribution(0.5)(random_);
    // Cases 0 to 3 ask, and compare what the reply left in the mirror or identity with the node.
    // The others set, and compare the node with the values sent. The lambdas copy those values, as
    // the locals are gone when the check runs.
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
                    // Bit k of the mask belongs to output k: a mask of 5 must leave outputs 0 and
                    // 2 enabled and all others disabled.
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

  const bool tcp_;
  std::mt19937& random_;
  Watchdog& watchdog_;
  PhaseReport& report_;
  // Declared before link_, so the link is destroyed first, while the simulator still exists.
  sim::Simulator sim_;
  GatewayLink link_;
  CountingTarget counting_;
  // The same mirror that HandleResponse fills, under a shorter name for the checks.
  NodeMirror& mirror_ = counting_.mirror;
  // The type needs its namespace here because the method Exchange hides it inside the class.
  tickwell::Exchange exchange_{link_};
};

}  // namespace

Timing SoakTiming() {
  Timing timing = test::FastTiming();
  // The delays in Arm, the watchdog limits and the wait for a late reply all derive from this
  // budget, so they move with it.
  timing.exchange_budget = milliseconds(150);
  return timing;
}

bool DriveFaults(bool tcp, int exchanges, std::mt19937& random, Watchdog& watchdog,
                 PhaseReport& report) {
  SoakPhase phase(tcp, random, watchdog, report);
  // Also false when the link did not open; the report then already holds that as something wrong.
  if (!phase.Start()) {
    return false;
  }
  phase.Run(exchanges);
  return true;
}

}  // namespace tickwell
