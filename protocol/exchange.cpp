#include "protocol/exchange.h"

#include <chrono>
#include <string>

#include "link/frame.h"
#include "link/link_errors.h"
#include "protocol/commands.h"

namespace tickwell {

WaitCheck CheckWait(bool aborted, int pending, bool lost, bool budget_spent) {
  if (aborted) {
    return WaitCheck::kAborted;
  }
  if (pending <= 0) {
    return WaitCheck::kAnswered;
  }
  if (lost) {
    return WaitCheck::kLost;
  }
  return budget_spent ? WaitCheck::kTimedOut : WaitCheck::kWaiting;
}

void Exchange::Abort() {
  abort_.store(1);
  link_.wakeups().Raise();
}

void Exchange::AbortForGood() {
  {
    std::lock_guard lock(send_mutex_);
    aborted_for_good_.store(true);
  }
  link_.wakeups().Raise();
}

int Exchange::SendCommand(std::string_view command) {
  const auto budget = link_.timing().exchange_budget;
  if (!link_.TakeTurn(EventCount::Clock::now() + budget,
                      [this] { return aborted_for_good_.load(); })) {
    return aborted_for_good_.load() ? kLinkAborted : kLinkTimeout;
  }
  struct TurnGivenBack {
    GatewayLink& link;
    ~TurnGivenBack() { link.GiveTurnBack(); }
  } turn{link_};

  // A new exchange owes nothing to one before it that failed or was aborted.
  link_.ClearPending();
  const std::string text = WithFrameEnd(command);
  std::unique_lock send_lock(send_mutex_);
  if (aborted_for_good_.load()) {
    return kLinkAborted;
  }
  const int sent = link_.SendFrame(text, command::ReplyAwaited(command));
  send_lock.unlock();
  if (sent != 0) {
    return sent;
  }
  const auto deadline = EventCount::Clock::now() + budget;
  // The first check comes straight after the send.
  for (;;) {
    // Read before the check, so that a reply or an abort that comes after it ends the wait.
    const uint64_t seen = link_.wakeups().count();
    const bool aborted = abort_.exchange(0) != 0 || aborted_for_good_.load();
    const int lost = link_.LossCause();
    switch (CheckWait(aborted, link_.pending(), lost != 0, EventCount::Clock::now() >= deadline)) {
      case WaitCheck::kAborted:
        return kLinkAborted;
      case WaitCheck::kAnswered:
        link_.ClearPending();
        return 0;
      case WaitCheck::kLost:
        link_.ClearPending();
        return lost;
      case WaitCheck::kTimedOut:
        link_.ClearPending();
        return kLinkTimeout;
      case WaitCheck::kWaiting:
        link_.wakeups().WaitUntil(seen, deadline);
        break;
    }
  }
}

}  // namespace tickwell
