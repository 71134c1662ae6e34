#pragma once

#include <windows.h>

#include "link/transport.h"
#include "platform/unique_handle_win32.h"

namespace tickwell {

// A manual-reset event object, unset: the interrupt of a line's waits, and the event of an
// overlapped call or of a socket's network events.
Result<UniqueHandle> OpenManualEvent();

// A wait's limit in the system's ticks: INFINITE for kNoLimit.
DWORD WaitTicks(milliseconds limit);

// The interrupt of the waits on a socket or a COM port: a manual-reset event that, once set, stays
// set, so that every wait on the line ends at once, this one and every later one. A wait ends for
// what it waits for, at its limit or at the interrupt, never on a clock of its own.
class LineInterrupt {
 public:
  explicit LineInterrupt(UniqueHandle event) : event_(std::move(event)) {}

  // Waits for event within limit: true once it is set, false at the limit or once interrupted.
  bool Await(HANDLE event, milliseconds limit) const;
  // Waits for limit: true after it, false once interrupted.
  bool Pause(milliseconds limit) const;
  void Set() const;
  bool IsSet() const;

 private:
  UniqueHandle event_;
};

}  // namespace tickwell
