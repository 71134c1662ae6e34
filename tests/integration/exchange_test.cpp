#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/commands.h"
#include "protocol/session.h"
#include "sim/simulator.h"
#include "tests/support/eventually.h"
#include "tests/support/fast_timing.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;

const std::string kEnd(1, static_cast<char>(0xC8));

// Every field of the mirror, to compare before and after.
std::string MirrorText(const NodeMirror& mirror) {
  std::ostringstream text;
  text << mirror.output_count << "/" << mirror.active;
  for (const ChannelSettings& channel : mirror.channels) {
    text << " " << channel.enabled << ":" << channel.on_time << ":" << channel.off_time;
  }
  return text.str();
}

// The exchange through a session, the way every caller uses it.
class ExchangeTest : public ::testing::Test {
 protected:
  explicit ExchangeTest(Timing timing = test::FastTiming()) : link_(timing) {}

  static sim::SimulatorOptions Options() {
    sim::SimulatorOptions options;
    options.listen_port = 0;
    options.nodes = {{.address = 5, .model = 1, .extended = std::nullopt, .id = 3},
                     {.address = 6, .model = 15, .extended = 1, .id = 7}};
    return options;
  }

  void SetUp() override {
    ASSERT_EQ(sim_.Start(), 0);
    ASSERT_EQ(exchange_.Open(LanEndpoint{"127.0.0.1", std::to_string(sim_.port())}), 0);
    exchange_.SelectNode(5);
  }

  // Sends a status frame behind what the gateway sent before it and waits until the link has
  // consumed it, and so everything before it as well.
  void Flush(int marker) {
    sim_.SendRaw("00gq" + std::string(1, static_cast<char>(0x20 + marker)) + kEnd);
    ASSERT_TRUE(test::Eventually([&] { return link_.gateway_status() == marker; }));
  }

  sim::Simulator sim_{Options()};
  GatewayLink link_;
  Session exchange_{link_};
  NodeMirror& mirror_ = exchange_.mirror();
};

TEST_F(ExchangeTest, EveryCommandOnTheWire) {
  const struct {
    std::string command;
    std::string wire;
  } cases[] = {
      {command::AskModel(), "05MD"},
      {command::AskRunning(), "05OJ"},
      {command::AskEnableBits(), "05OH"},
      {command::AskTimes(0), "05OI "},
      {command::SetEnableBits(0b101), "05OC% "},
      {command::SetTimes(2, 10, 255), "05OT\"0AFF"},
      {command::SetRunning(true), "05OL("},
      {command::SetRunning(false), "05OL "},
  };
  for (const auto& c : cases) {
    sim_.ClearReceived();
    EXPECT_EQ(exchange_.SendCommand(c.command), 0) << c.wire;
    ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
    EXPECT_EQ(sim_.Received(), std::vector<std::string>{c.wire});
  }
}

TEST_F(ExchangeTest, RepliesLandInTheIdentityAndTheMirror) {
  link_.SetNode(6);
  ASSERT_EQ(exchange_.SendCommand(command::AskModel()), 0);
  EXPECT_EQ(exchange_.identity().node_id, 7);
  EXPECT_EQ(exchange_.identity().model_code, 15);
  EXPECT_EQ(exchange_.identity().extended_model_code, 1);

  link_.SetNode(5);
  sim_.SetChannel(5, 3, {.enabled = 1, .on_time = 255, .off_time = 1});
  sim_.SetChannel(5, 4, {.enabled = 1, .on_time = 10, .off_time = 20});
  sim_.SetRunning(5, true);
  mirror_.output_count = 5;
  ASSERT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
  ASSERT_EQ(exchange_.SendCommand(command::AskEnableBits()), 0);
  ASSERT_EQ(exchange_.SendCommand(command::AskTimes(3)), 0);
  EXPECT_EQ(mirror_.active, 1);
  const int enabled[] = {0, 0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mirror_.channels[i].enabled, enabled[i]) << i;
  }
  EXPECT_EQ(mirror_.channels[3].on_time, 255);
  EXPECT_EQ(mirror_.channels[3].off_time, 1);
  EXPECT_EQ(mirror_.channels[4].on_time, 0);  // not asked

  ASSERT_EQ(exchange_.SendCommand(command::SetTimes(0, 7, 9)), 0);
  ASSERT_EQ(exchange_.SendCommand(command::SetEnableBits(0b00001)), 0);
  ASSERT_EQ(exchange_.SendCommand(command::SetRunning(false)), 0);
  EXPECT_EQ(sim_.Channel(5, 0).on_time, 7);
  EXPECT_EQ(sim_.Channel(5, 0).off_time, 9);
  EXPECT_EQ(sim_.Channel(5, 0).enabled, 1);
  EXPECT_EQ(sim_.Channel(5, 3).enabled, 0);
  EXPECT_FALSE(sim_.Running(5));
}

// A reply ends its exchange as it comes, not at the next step of a clock: far below the 10 ms
// of a byte poll, with room for a loaded machine.
TEST_F(ExchangeTest, AReplyIsNoticedAtOnce) {
  std::vector<double> took_ms;
  for (int i = 0; i < 20; ++i) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
    took_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
  }
  std::nth_element(took_ms.begin(), took_ms.begin() + 10, took_ms.end());
  EXPECT_LT(took_ms[10], 5.0);
}

TEST_F(ExchangeTest, NodeThatNeverAnswersTimesOut) {
  sim_.SetSilent(5, true);
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkTimeout);
  EXPECT_EQ(link_.pending(), 0);
}

// Once its exchange has timed out, a reply is awaited by nobody: it changes no field.
TEST_F(ExchangeTest, ReplyAfterTheTimeOutAnswersNothingAndDoesNotEndTheNextWait) {
  sim_.SetRunning(5, true);
  sim_.SetReplyDelay(5, test::FastTiming().exchange_budget + milliseconds(100));
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), kLinkTimeout);
  const std::string after_time_out = MirrorText(mirror_);
  std::this_thread::sleep_for(milliseconds(300));  // the late reply arrives meanwhile
  Flush(1);
  EXPECT_EQ(MirrorText(mirror_), after_time_out);
  sim_.SetSilent(5, true);
  EXPECT_EQ(exchange_.SendCommand(command::SetEnableBits(0)), kLinkTimeout);
}

TEST_F(ExchangeTest, OnlyItsOwnReplyAnswersAnExchange) {
  sim_.SetChannel(5, 1, {.enabled = 1, .on_time = 7, .off_time = 9});
  sim_.SetReplyDelay(5, milliseconds(150));
  mirror_.output_count = 5;
  const struct {
    const char* what;
    std::string frame;
  } foreign[] = {
      {"another node's", "06oi!7777" + kEnd},
      {"another code", "05oj(" + kEnd},
      {"another channel", "05oi\"7777" + kEnd},
  };
  int marker = 1;
  for (const auto& c : foreign) {
    SCOPED_TRACE(c.what);
    mirror_.channels[1].on_time = 0;
    const std::string before = MirrorText(mirror_);
    sim_.ClearReceived();
    int result = -1;
    std::thread asker([&] { result = exchange_.SendCommand(command::AskTimes(1)); });
    ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
    sim_.SendRaw(c.frame);
    Flush(marker++);
    EXPECT_EQ(MirrorText(mirror_), before);
    EXPECT_EQ(link_.pending(), 1);
    asker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(mirror_.channels[1].on_time, 7);
    EXPECT_EQ(mirror_.channels[1].off_time, 9);
  }
}

TEST_F(ExchangeTest, AReplyThatComesWhenNothingAwaitsItAnswersNothing) {
  mirror_.output_count = 5;
  // One that comes late, after its exchange timed out, while the next exchange waits for another.
  sim_.SetChannel(5, 1, {.enabled = 1, .on_time = 7, .off_time = 9});
  sim_.SetReplyDelay(5, test::FastTiming().exchange_budget + milliseconds(100));
  EXPECT_EQ(exchange_.SendCommand(command::AskTimes(1)), kLinkTimeout);
  const std::string after_time_out = MirrorText(mirror_);
  sim_.SetReplyDelay(5, milliseconds(300));
  sim_.SetRunning(5, true);
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
  EXPECT_EQ(mirror_.active, 1);
  mirror_.active = 0;
  EXPECT_EQ(MirrorText(mirror_), after_time_out);

  // One that comes with no exchange at all.
  sim_.SendRaw("05oi!7777" + kEnd + "05oj(" + kEnd);
  Flush(1);
  EXPECT_EQ(MirrorText(mirror_), after_time_out);
  EXPECT_EQ(link_.pending(), 0);
}

TEST_F(ExchangeTest, OneExchangeAtATimeEachWithItsOwnReply) {
  std::mutex mutex;
  std::vector<std::string> frames;
  link_.SetFrameTap([&](FrameDirection direction, std::string_view frame) {
    std::lock_guard lock(mutex);
    frames.push_back((direction == FrameDirection::kSent ? "tx " : "rx ") +
                     std::string(frame.substr(0, 4)));
  });
  sim_.SetReplyDelay(5, milliseconds(100));
  sim_.SetRunning(5, true);
  mirror_.output_count = 5;
  int first = -1;
  std::thread asker([&] { first = exchange_.SendCommand(command::AskTimes(0)); });
  ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
  asker.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(mirror_.active, 1);
  link_.SetFrameTap({});
  EXPECT_EQ(frames, (std::vector<std::string>{"tx 05OI", "rx 05oi", "tx 05OJ", "rx 05oj"}));
}

TEST_F(ExchangeTest, AWaitForTheTurnEndsWithItsBudgetOrAnAbortForGood) {
  sim_.SetSilent(5, true);
  const milliseconds budget = test::FastTiming().exchange_budget;
  const uint64_t asked_before = link_.turns_asked();
  const auto started = std::chrono::steady_clock::now();
  // The first holds the turn for its budget, the second then for its own: the third, which
  // asked after the second, runs out of budget before its turn and sends nothing.
  int first = -1;
  int second = -1;
  std::thread one([&] { first = exchange_.SendCommand(command::AskModel()); });
  ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
  // Late enough that the first's turn ends well within the second's budget.
  std::this_thread::sleep_for(budget / 4);
  std::thread two([&] { second = exchange_.SendCommand(command::AskRunning()); });
  EXPECT_TRUE(test::Eventually([&] { return link_.turns_asked() == asked_before + 2; }));
  EXPECT_EQ(exchange_.SendCommand(command::AskEnableBits()), kLinkTimeout);
  const auto took = std::chrono::steady_clock::now() - started;
  one.join();
  two.join();
  EXPECT_EQ(first, kLinkTimeout);
  EXPECT_EQ(second, kLinkTimeout);
  EXPECT_GE(took, budget);
  EXPECT_LT(took, 2 * budget);
  EXPECT_EQ(sim_.Received(), (std::vector<std::string>{"05MD", "05OJ"}));

  sim_.ClearReceived();
  std::thread holder([&] { first = exchange_.SendCommand(command::AskModel()); });
  ASSERT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(50));
    exchange_.AbortForGood();
  });
  const auto waited = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), kLinkAborted);
  EXPECT_LT(std::chrono::steady_clock::now() - waited, budget / 2);
  holder.join();
  stopper.join();
  EXPECT_EQ(first, kLinkAborted);
  EXPECT_EQ(sim_.Received(), std::vector<std::string>{"05MD"});
  // A session that was shut down holds no turn: another on the same link is served.
  Session next(link_);
  next.SelectNode(5);
  sim_.SetSilent(5, false);
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkAborted);
  EXPECT_EQ(next.SendCommand(command::AskModel()), 0);
}

TEST_F(ExchangeTest, AbortEndsTheWaitOnce) {
  // An abort that finds no wait ends the next one at its first check, after the send.
  exchange_.Abort();
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), kLinkAborted);
  EXPECT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), 0);

  // An abort during the wait ends it at once, not at the end of the budget.
  sim_.SetSilent(5, true);
  const auto started = std::chrono::steady_clock::now();
  std::thread aborter([this] {
    std::this_thread::sleep_for(milliseconds(50));
    exchange_.Abort();
  });
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkAborted);
  const auto took = std::chrono::steady_clock::now() - started;
  aborter.join();
  EXPECT_GE(took, milliseconds(50));
  EXPECT_LT(took, test::FastTiming().exchange_budget / 2);
  EXPECT_EQ(link_.pending(), 1);  // the abort leaves the unanswered command counted
}

// The production budget: a wait that is not woken lasts 10 s.
class LongBudgetExchangeTest : public ExchangeTest {
 protected:
  LongBudgetExchangeTest() : ExchangeTest(LongBudget()) {}

  static Timing LongBudget() {
    Timing timing = test::FastTiming();
    timing.exchange_budget = Timing{}.exchange_budget;
    return timing;
  }
};

TEST_F(LongBudgetExchangeTest, FirstCheckComesStraightAfterTheSend) {
  sim_.SetSilent(5, true);
  exchange_.Abort();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), kLinkAborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(500));
  EXPECT_TRUE(sim_.WaitForReceived(1, milliseconds(5000)));  // sent all the same
}

TEST_F(LongBudgetExchangeTest, WaitEndsWhenTheReplyComes) {
  constexpr milliseconds kDelay{100};
  sim_.SetReplyDelay(5, kDelay);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, kDelay);
  EXPECT_LT(took, milliseconds(2000));
}

// Three callers in turn, as a read's exchanges with a Start/Stop queued behind: once the first
// has its reply, the second waits for its own while the third waits for the turn. A wake-up that
// reached one waiter alone would reach the one that has waited longest, the third: the second
// would then end at its 10 s budget though answered, and outlast an abort for good.
TEST_F(LongBudgetExchangeTest, AWakeUpReachesTheExchangeAndTheCallerQueuedBehindIt) {
  using Clock = std::chrono::steady_clock;
  constexpr milliseconds kDelay{500};
  constexpr milliseconds kAtOnce{200};
  sim_.SetReplyDelay(5, kDelay);
  std::mutex mutex;
  std::vector<Clock::time_point> replies;
  link_.SetFrameTap([&](FrameDirection direction, std::string_view) {
    if (direction == FrameDirection::kReceived) {
      std::lock_guard lock(mutex);
      replies.push_back(Clock::now());
    }
  });
  for (const bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown ? "an abort for good" : "the reply");
    sim_.ClearReceived();
    const uint64_t asked = link_.turns_asked();
    int results[3] = {-1, -1, -1};
    Clock::time_point ended[3];
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
      callers.emplace_back([&, i] {
        results[i] = exchange_.SendCommand(command::AskRunning());
        ended[i] = Clock::now();
      });
      EXPECT_TRUE(test::Eventually([&] { return link_.turns_asked() == asked + i + 1; }));
    }
    Clock::time_point shut_at;
    if (shutdown) {
      // The second is sent and waits for its reply, due kDelay after it.
      EXPECT_TRUE(sim_.WaitForReceived(2, milliseconds(5000)));
      std::this_thread::sleep_for(milliseconds(100));
      shut_at = Clock::now();
      exchange_.AbortForGood();
    }
    for (std::thread& caller : callers) {
      caller.join();
    }
    std::lock_guard lock(mutex);
    if (shutdown) {
      EXPECT_EQ(results[0], 0);
      EXPECT_EQ(results[1], kLinkAborted);
      EXPECT_EQ(results[2], kLinkAborted);
      EXPECT_LT(ended[1] - shut_at, kAtOnce);
      EXPECT_LT(ended[2] - shut_at, kAtOnce);
      EXPECT_EQ(sim_.Received().size(), 2U);
    } else {
      EXPECT_EQ(results[0] | results[1] | results[2], 0);
      EXPECT_EQ(replies.size(), 3U);
      if (replies.size() >= 2) {
        EXPECT_GE(ended[1], replies[1]);
        EXPECT_LT(ended[1] - replies[1], kAtOnce);
      }
      replies.clear();
    }
  }
  link_.SetFrameTap({});
}

TEST_F(ExchangeTest, AnAbortForGoodEndsTheWaitAndSendsNothingMore) {
  sim_.SetSilent(5, true);
  std::thread stopper([this] {
    std::this_thread::sleep_for(milliseconds(50));
    exchange_.AbortForGood();
  });
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkAborted);
  stopper.join();
  sim_.ClearReceived();
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkAborted);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(sim_.Received().empty());
}

TEST_F(ExchangeTest, FailedSendReturnsItsCause) {
  link_.CloseLink();
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), kLinkNotRunning);
  EXPECT_EQ(link_.pending(), 1);
  // The next exchange owes nothing to the failed one: its own reply answers it.
  ASSERT_EQ(link_.OpenLink(), 0);
  EXPECT_EQ(exchange_.SendCommand(command::AskModel()), 0);
}

TEST_F(ExchangeTest, LinkSurvivesWhatTheGatewayMixesIn) {
  using sim::Injection;
  const struct {
    Injection injection;
    int result;
  } cases[] = {
      {Injection::kStatusFrame, 0},
      {Injection::kGarbageFrame, 0},
      {Injection::kOversizeFrame, 0},
      {Injection::kUnterminatedFrame, kLinkTimeout},  // the reply is glued to the junk
  };
  for (const auto& c : cases) {
    sim_.SetInjections({c.injection});
    EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), c.result);
    sim_.SetInjections({});
    EXPECT_EQ(exchange_.SendCommand(command::AskRunning()), 0);
  }
  EXPECT_EQ(link_.gateway_status(), 1);
}

}  // namespace
}  // namespace tickwell
