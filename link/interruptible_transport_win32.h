#pragma once

#include <windows.h>

#include "link/transport.h"
#include "platform/unique_handle_win32.h"

namespace tickwell {

// A manual-reset event object, unset: the interrupt of the waits, and the event of an
// overlapped call or of a socket's network events.
Result<UniqueHandle> OpenManualEvent();

// The waits that a socket and a COM port have in common: one wait over the line's own event and
// the interrupt event, so that it ends when bytes come, when the line ends or when interrupted,
// and at its limit, never on a clock of its own.
class InterruptibleTransport : public Transport {
 public:
  explicit InterruptibleTransport(UniqueHandle interrupt) : interrupt_(std::move(interrupt)) {}

  void WaitReadable(milliseconds limit) override;
  void Pause(milliseconds limit) override;
  void Interrupt() override;

 protected:
  // The event that is set once bytes may be waiting or the line has ended, ready for one wait
  // (bytes already waiting are looked for after it); null once the line is lost, its cause
  // noted (NoteLost).
  virtual HANDLE WatchLine() = 0;
  // Once that event is set: the cause of the line's end (a hang-up, a vanished port), or 0 when
  // it has not ended.
  virtual int EndCause() = 0;

  // Waits for event within limit: true once it is set, false at the limit or once interrupted.
  bool AwaitEvent(HANDLE event, milliseconds limit);
  bool Interrupted() const;

 private:
  UniqueHandle interrupt_;  // once set, it stays set
};

}  // namespace tickwell
