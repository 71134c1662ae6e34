#pragma once

#include "link/transport.h"
#include "platform/unique_handle_win32.h"

namespace tickwell {

// An event object that ends the waits once set, for the transports of Windows.
Result<UniqueHandle> OpenInterruptEvent();

// The waits that a socket and a COM port have in common: bytes waiting are looked for every
// few milliseconds, and the interrupt event is what the waits sleep on. A COM port has nothing
// better that Wine implements, and a socket must stay in blocking mode for its writes.
class InterruptibleTransport : public Transport {
 public:
  explicit InterruptibleTransport(UniqueHandle interrupt) : interrupt_(std::move(interrupt)) {}

  void WaitReadable(milliseconds limit) override;
  void Pause(milliseconds limit) override;
  void Interrupt() override;

 protected:
  // Asked while no byte waits: whether the far end has closed its sending half.
  virtual bool PeerClosed() { return false; }

 private:
  // Returns true once interrupted.
  bool Sleep(milliseconds limit);

  UniqueHandle interrupt_;  // manual reset: once set, it stays set
};

}  // namespace tickwell
