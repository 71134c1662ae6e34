#include "protocol/exchange.h"

#include <string>
#include <thread>

#include "link/frame_assembler.h"
#include "link/link_errors.h"

namespace tickwell {

Exchange::Exchange(GatewayLink& link, std::function<void()> end_busy)
    : link_(link), end_busy_(std::move(end_busy)) {}

int Exchange::SendCommand(std::string_view command) {
  if (shutdown_.load()) {
    return kLinkAborted;
  }
  std::string text(command);
  text.push_back(static_cast<char>(kFrameEnd));
  if (const int cause = link_.SendFrame(text); cause != 0) {
    end_busy_();
    return cause;
  }
  const Timing& timing = link_.timing();
  // The first check comes straight after the send; none follows the last step.
  for (auto budget = timing.exchange_budget;;) {
    if (abort_.exchange(0) != 0 || shutdown_.load()) {
      return kLinkAborted;
    }
    if (link_.pending() <= 0) {
      link_.ClearPending();
      return 0;
    }
    std::this_thread::sleep_for(timing.exchange_step);
    budget -= timing.exchange_step;
    if (budget.count() <= 0) {
      link_.ClearPending();
      return kLinkTimeout;
    }
  }
}

}  // namespace tickwell
