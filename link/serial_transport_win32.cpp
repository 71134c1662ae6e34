#include <windows.h>

#include "link/line_interrupt_win32.h"
#include "link/overlapped_serial_transport.h"
#include "link/serial_port_win32.h"

namespace tickwell {
namespace {

static_assert(kPortCallTimedOut == ERROR_TIMEOUT && kPortCallAborted == ERROR_OPERATION_ABORTED);
static_assert(kPortTimeoutMax == MAXDWORD);

int LastError() {
  return static_cast<int>(::GetLastError());
}

// An overlapped call's OVERLAPPED and event, which the system uses until the call has ended.
class Win32PortCall final : public PortCall {
 public:
  explicit Win32PortCall(UniqueHandle event) : event_(std::move(event)) {}

  // Fresh for a call that starts.
  OVERLAPPED* Start() {
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    return &overlapped_;
  }
  OVERLAPPED* overlapped() { return &overlapped_; }
  HANDLE event() const { return event_.get(); }

 private:
  OVERLAPPED overlapped_{};
  UniqueHandle event_;
};

Win32PortCall& Native(PortCall& call) {
  return static_cast<Win32PortCall&>(call);
}

// A call left to the system is freed on a thread of the system's pool once its event is set, that
// is once the call has ended.
void CALLBACK FreeEndedCall(PTP_CALLBACK_INSTANCE, void* call, PTP_WAIT wait, TP_WAIT_RESULT) {
  delete static_cast<Win32PortCall*>(call);
  ::CloseThreadpoolWait(wait);
}

Result<bool> Started(BOOL done) {
  if (done) {
    return Result<bool>::Success(true);
  }
  const int cause = LastError();
  return cause == ERROR_IO_PENDING ? Result<bool>::Success(false) : Result<bool>::Failure(cause);
}

class Win32SerialPortCalls final : public SerialPortCalls {
 public:
  Win32SerialPortCalls(UniqueHandle port, UniqueHandle interrupt)
      : port_(std::move(port)), interrupt_(std::move(interrupt)) {}

  Result<std::unique_ptr<PortCall>> NewCall() override {
    using Made = Result<std::unique_ptr<PortCall>>;
    Result<UniqueHandle> event = OpenManualEvent();
    if (!event.ok()) {
      return Made::Failure(event.cause);
    }
    return Made::Success(std::make_unique<Win32PortCall>(std::move(event.value)));
  }

  int SetTimeouts(const PortTimeouts& timeouts) override {
    COMMTIMEOUTS set{
        .ReadIntervalTimeout = timeouts.read_interval,
        .ReadTotalTimeoutMultiplier = timeouts.read_total_per_byte,
        .ReadTotalTimeoutConstant = timeouts.read_total_constant,
        .WriteTotalTimeoutMultiplier = timeouts.write_total_per_byte,
        .WriteTotalTimeoutConstant = timeouts.write_total_constant,
    };
    return ::SetCommTimeouts(port_.get(), &set) ? 0 : LastError();
  }

  Result<size_t> Queued() override {
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(port_.get(), &errors, &status)) {
      return Result<size_t>::Failure(LastError());
    }
    return Result<size_t>::Success(status.cbInQue);
  }

  Result<bool> StartRead(PortCall& call, size_t count) override {
    return Started(::ReadFile(port_.get(), call.bytes.data(), static_cast<DWORD>(count), nullptr,
                              Native(call).Start()));
  }

  Result<bool> StartWrite(PortCall& call, size_t count) override {
    return Started(::WriteFile(port_.get(), call.bytes.data(), static_cast<DWORD>(count), nullptr,
                               Native(call).Start()));
  }

  // Only a call that went pending (ERROR_IO_PENDING) is waited for, so its OVERLAPPED may be
  // looked at first: one that has ended already, as under Wine a read has once ReadFile returns,
  // costs no wait.
  CallWait Await(PortCall& call, milliseconds limit) override {
    Win32PortCall& native = Native(call);
    if (HasOverlappedIoCompleted(native.overlapped()) || interrupt_.Await(native.event(), limit)) {
      return CallWait::kEnded;
    }
    return interrupt_.IsSet() ? CallWait::kInterrupted : CallWait::kLimit;
  }

  bool AwaitEnd(PortCall& call, milliseconds limit) override {
    Win32PortCall& native = Native(call);
    return HasOverlappedIoCompleted(native.overlapped()) ||
           ::WaitForSingleObject(native.event(), WaitTicks(limit)) == WAIT_OBJECT_0;
  }

  Result<size_t> Outcome(PortCall& call) override {
    DWORD moved = 0;
    if (!::GetOverlappedResult(port_.get(), Native(call).overlapped(), &moved, FALSE)) {
      return Result<size_t>::Failure(LastError());
    }
    return Result<size_t>::Success(moved);
  }

  void Cancel(PortCall& call) override { ::CancelIoEx(port_.get(), Native(call).overlapped()); }

  // Without a wait of the pool the call is never freed, which is safe too.
  void LeaveToSystem(std::unique_ptr<PortCall> call) override {
    auto* native = static_cast<Win32PortCall*>(call.release());
    if (PTP_WAIT wait = ::CreateThreadpoolWait(FreeEndedCall, native, nullptr); wait != nullptr) {
      ::SetThreadpoolWait(wait, native->event(), nullptr);
    }
  }

  bool Pause(milliseconds limit) override { return interrupt_.Pause(limit); }
  void Interrupt() override { interrupt_.Set(); }

 private:
  UniqueHandle port_;
  LineInterrupt interrupt_;
};

}  // namespace

Result<std::unique_ptr<SerialPortCalls>> OpenSerialPort(const std::string& device) {
  using Opened = Result<std::unique_ptr<SerialPortCalls>>;
  HANDLE port = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    return Opened::Failure(LastError());
  }
  UniqueHandle owned(port);
  Result<UniqueHandle> interrupt = OpenManualEvent();
  if (!interrupt.ok()) {
    return Opened::Failure(interrupt.cause);
  }
  return Opened::Success(
      std::make_unique<Win32SerialPortCalls>(std::move(owned), std::move(interrupt.value)));
}

// The line settings (speed, parity, flow control) stay as the driver has them, and the queues
// are not purged.
Result<std::unique_ptr<Transport>> OpenSerialTransport(const std::string& device,
                                                       const Timing& timing) {
  return OpenOverlappedSerial(OpenSerialPort(device), timing);
}

}  // namespace tickwell
