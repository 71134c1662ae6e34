#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/timing.h"
#include "platform/result.h"

namespace tickwell {

// The causes the Windows serial transport gives of itself, Win32's codes (ERROR_TIMEOUT,
// ERROR_OPERATION_ABORTED), so that a loss is told in the system's words; serial_transport_win32
// checks them against <windows.h>.
inline constexpr int kPortCallTimedOut = 1460;
inline constexpr int kPortCallAborted = 995;

// A port's COMMTIMEOUTS, in milliseconds. kPortTimeoutMax is MAXDWORD.
inline constexpr uint32_t kPortTimeoutMax = 0xFFFFFFFF;
struct PortTimeouts {
  uint32_t read_interval = 0;
  uint32_t read_total_per_byte = 0;
  uint32_t read_total_constant = 0;
  uint32_t write_total_per_byte = 0;
  uint32_t write_total_constant = 0;

  bool operator==(const PortTimeouts&) const = default;
};

// One overlapped call on the port, and the bytes it reads into or writes from. The system writes
// into both until the call has ended, so a call that may not have ended is never freed: it is left
// to the system (SerialPortCalls::LeaveToSystem).
class PortCall {
 public:
  virtual ~PortCall() = default;

  std::vector<uint8_t> bytes;
};

// How a wait for a pending call ended.
enum class CallWait { kEnded, kInterrupted, kLimit };

// What the Windows serial transport asks of the system: the Win32 calls on a COM port opened for
// overlapped I/O, each failure its GetLastError cause. serial_transport_win32 makes them; the unit
// tests put a fake driver behind them. The port is closed with this object.
class SerialPortCalls {
 public:
  virtual ~SerialPortCalls() = default;

  // A call with an event of its own.
  virtual Result<std::unique_ptr<PortCall>> NewCall() = 0;
  // SetCommTimeouts: 0, or the cause.
  virtual int SetTimeouts(const PortTimeouts& timeouts) = 0;
  // ClearCommError, which also clears the port's error flags: the bytes in its input queue.
  virtual Result<size_t> Queued() = 0;
  // ReadFile into, or WriteFile from, the first count of call's bytes: true when the call ended at
  // once, false while it is pending, or the cause of its failure to start.
  virtual Result<bool> StartRead(PortCall& call, size_t count) = 0;
  virtual Result<bool> StartWrite(PortCall& call, size_t count) = 0;
  // Waits for a call that went pending to end, within limit (kNoLimit: none) or until
  // interrupted. One that has ended is told first.
  virtual CallWait Await(PortCall& call, milliseconds limit) = 0;
  // Waits for a call that went pending to end within limit, the interrupt notwithstanding: true
  // once it has.
  virtual bool AwaitEnd(PortCall& call, milliseconds limit) = 0;
  // GetOverlappedResult of a call that has ended: the bytes it moved, or its cause.
  virtual Result<size_t> Outcome(PortCall& call) = 0;
  // CancelIoEx: the call ends soon after, or, with a driver that does not cancel, later or never.
  virtual void Cancel(PortCall& call) = 0;
  // Keeps call until the system has ended it, however late, and then frees it.
  virtual void LeaveToSystem(std::unique_ptr<PortCall> call) = 0;
  // Waits for limit: true after it, false once interrupted.
  virtual bool Pause(milliseconds limit) = 0;
  // Ends every wait but AwaitEnd, this one and every later one, at once.
  virtual void Interrupt() = 0;
};

}  // namespace tickwell
