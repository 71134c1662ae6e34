#pragma once

#include <atomic>
#include <mutex>
#include <string_view>

#include "link/awaited_reply.h"
#include "link/gateway_link.h"

namespace tickwell {

// What one check of a waiting exchange finds. The abort is looked at first, then the counter,
// then the link's loss, then the budget: an abort and a counted reply at the same check end the
// exchange as aborted, and a reply that came before the link was lost answers it.
enum class WaitCheck { kAborted, kAnswered, kLost, kTimedOut, kWaiting };
WaitCheck CheckWait(bool aborted, int pending, bool lost, bool budget_spent);

// Sends one command and waits for its reply: the reply from the node asked, with the command's
// code (and channel), is the only one that lowers the link's pending counter; the wait ends when
// it has fallen to 0. One exchange at a time goes over the link: a second caller waits for the
// turn, within its own budget. The waits are woken by the awaited reply, by the turn given back
// and by every abort, and check again then.
class Exchange {
 public:
  explicit Exchange(GatewayLink& link) : link_(link) {}

  // command is the text without the end byte. Returns 0 when its reply came, kLinkAborted on an
  // abort, kLinkTimeout when the budget ran out (waiting for the turn, nothing is sent then; or
  // for the reply), the cause of a failed send, or, at once, the link's loss cause once the link
  // is lost.
  int SendCommand(std::string_view command);

  // Ends the running wait for a reply, or else the next one, at once.
  void Abort();
  void ClearAbort() { abort_.store(0); }
  // What the open's waits ask: true, once, after an abort, taking it; always after AbortForGood.
  bool OpenCancelled() { return abort_.exchange(0) != 0 || aborted_for_good_.load(); }
  // Ends every wait from now on, an open's too; once it has returned, nothing more is sent. The
  // link stays open: closing it is the session's Close.
  void AbortForGood();

 private:
  GatewayLink& link_;
  std::atomic<int> abort_{0};
  std::atomic<bool> aborted_for_good_{false};
  std::mutex send_mutex_;  // an abort for good against a send that has passed its check
};

}  // namespace tickwell
