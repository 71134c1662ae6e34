#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "link/gateway_link.h"

namespace tickwell {

// What one check of a waiting exchange finds. The abort is looked at first, then the counter,
// then the budget: an abort and a counted reply at the same check end the exchange as aborted.
enum class WaitCheck { kAborted, kAnswered, kTimedOut, kWaiting };
WaitCheck CheckWait(bool aborted, int pending, bool budget_spent);

// Sends one command and waits for every pending reply. Replies are not matched to commands:
// the wait ends when the link's pending counter has fallen to 0. The wait is woken by every
// recognised reply and by every abort, and checks again then.
class Exchange {
 public:
  // end_busy runs when a send fails, whether or not the caller showed its busy indicator.
  Exchange(GatewayLink& link, std::function<void()> end_busy);

  // command is the text without the end byte. Returns 0 when every reply came, kLinkAborted on
  // an abort, kLinkTimeout when the budget ran out, or the cause of a failed send.
  int SendCommand(std::string_view command);

  // Ends the running wait, or else the next one, at once.
  void Abort();
  void ClearAbort() { abort_.store(0); }
  // Ends every wait from now on, and sends nothing more.
  void Shutdown();

 private:
  GatewayLink& link_;
  std::function<void()> end_busy_;
  std::atomic<int> abort_{0};
  std::atomic<bool> shutdown_{false};
};

}  // namespace tickwell
