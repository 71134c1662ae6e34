#pragma once

#include <atomic>
#include <functional>
#include <string_view>

#include "link/gateway_link.h"

namespace tickwell {

// Sends one command and waits for every pending reply. Replies are not matched to commands:
// the wait ends when the link's pending counter has fallen to 0.
class Exchange {
 public:
  // end_busy runs when a send fails, whether or not the caller showed its busy indicator.
  Exchange(GatewayLink& link, std::function<void()> end_busy);

  // command is the text without the end byte. Returns 0 when every reply came, kLinkAborted on
  // an abort, kLinkTimeout when the budget ran out, or the cause of a failed send.
  int SendCommand(std::string_view command);

  // Ends the running wait, or else the next one, at its next check.
  void Abort() { abort_.store(1); }
  void ClearAbort() { abort_.store(0); }
  // Ends every wait from now on, and sends nothing more.
  void Shutdown() { shutdown_.store(true); }

 private:
  GatewayLink& link_;
  std::function<void()> end_busy_;
  std::atomic<int> abort_{0};
  std::atomic<bool> shutdown_{false};
};

}  // namespace tickwell
