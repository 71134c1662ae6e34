#include <windows.h>

#include "link/interruptible_transport_win32.h"
#include "link/new_transport.h"

namespace tickwell {
namespace {

int LastError() {
  return static_cast<int>(::GetLastError());
}

// The events of the port's overlapped calls: the watch for a byte, the reads, the writes.
struct PortEvents {
  UniqueHandle watch;
  UniqueHandle read;
  UniqueHandle write;
};

Result<PortEvents> OpenPortEvents() {
  PortEvents events;
  for (UniqueHandle* event : {&events.watch, &events.read, &events.write}) {
    Result<UniqueHandle> opened = OpenManualEvent();
    if (!opened.ok()) {
      return Result<PortEvents>::Failure(opened.cause);
    }
    *event = std::move(opened.value);
  }
  return Result<PortEvents>::Success(std::move(events));
}

// Opened for overlapped I/O. While no byte waits, a one-byte read is left pending (the watch),
// which ends when a byte comes; that byte is held and read first. Reads ask only for bytes that
// are waiting, so they need no time-out, and the watch has none, so that an idle port wakes
// nobody. Writes keep the port's write time-out, and an interrupt ends them too.
class SerialTransport final : public InterruptibleTransport {
 public:
  SerialTransport(UniqueHandle port, UniqueHandle interrupt, PortEvents events)
      : InterruptibleTransport(std::move(interrupt)),
        port_(std::move(port)),
        events_(std::move(events)) {}

  // The watch's read must end before the port and its event close.
  ~SerialTransport() override {
    if (watching_) {
      ::CancelIoEx(port_.get(), &watch_);
      DWORD got = 0;
      ::GetOverlappedResult(port_.get(), &watch_, &got, TRUE);
    }
  }

  // Also clears the port's error flags. A port whose driver has gone fails the query (with
  // ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND, ERROR_DEVICE_REMOVED and the like; under Wine, a tty
  // that has hung up with ERROR_NOT_READY): the line is lost.
  int BytesWaiting() override {
    // The watch takes the first byte to come; until it has, nothing is read, which keeps the
    // bytes in order.
    if (const int cause = TakeWatchedByte(); cause != 0) {
      NoteLost(cause);
    }
    if (watching_) {
      return 0;
    }
    DWORD errors = 0;
    COMSTAT status{};
    int queued = 0;
    if (::ClearCommError(port_.get(), &errors, &status)) {
      queued = static_cast<int>(status.cbInQue);
    } else {
      NoteLost(LastError());
    }
    return queued + (held_ ? 1 : 0);
  }

  Result<size_t> Read(std::span<uint8_t> into) override {
    size_t got = 0;
    if (held_ && !into.empty()) {
      into[0] = held_byte_;
      held_ = false;
      got = 1;
      into = into.subspan(1);
    }
    if (into.empty()) {
      return Result<size_t>::Success(got);
    }
    OVERLAPPED read{};
    read.hEvent = events_.read.get();
    DWORD more = 0;
    if ((!::ReadFile(port_.get(), into.data(), static_cast<DWORD>(into.size()), nullptr, &read) &&
         ::GetLastError() != ERROR_IO_PENDING) ||
        !::GetOverlappedResult(port_.get(), &read, &more, TRUE)) {
      const int cause = LastError();
      NoteLost(cause);
      return Result<size_t>::Failure(cause);
    }
    return Result<size_t>::Success(got + more);
  }

  // What the port took is not counted: its write time-out bounds the call. A write that fails,
  // but for the close's interrupt, is the line's end: under Wine a hung-up tty fails it with
  // ERROR_NOT_READY.
  int Write(std::string_view bytes) override {
    OVERLAPPED write{};
    write.hEvent = events_.write.get();
    if (!::WriteFile(port_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr,
                     &write) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      const int cause = LastError();
      NoteLost(cause);
      return cause;
    }
    const bool interrupted = !AwaitEvent(write.hEvent, kNoLimit);
    if (interrupted) {
      ::CancelIoEx(port_.get(), &write);
    }
    DWORD put = 0;
    if (::GetOverlappedResult(port_.get(), &write, &put, TRUE)) {
      return 0;
    }
    const int cause = LastError();
    if (!interrupted) {
      NoteLost(cause);
    }
    return cause;
  }

 protected:
  HANDLE WatchLine() override {
    if (!watching_) {
      watch_ = OVERLAPPED{};
      watch_.hEvent = events_.watch.get();
      if (!::ReadFile(port_.get(), &held_byte_, 1, nullptr, &watch_) &&
          ::GetLastError() != ERROR_IO_PENDING) {
        NoteLost(LastError());
        return nullptr;
      }
      watching_ = true;
    }
    return events_.watch.get();
  }

  int EndCause() override { return TakeWatchedByte(); }

 private:
  // Holds the watch's byte once its read has ended: 0, or the cause of that read's failure, the
  // line's loss. The port has no read time-outs, so the read ends only with its byte or failed:
  // under Wine, a tty that hangs up fails it with ERROR_BROKEN_PIPE, and every read after it.
  int TakeWatchedByte() {
    if (!watching_ || !HasOverlappedIoCompleted(&watch_)) {
      return 0;
    }
    watching_ = false;
    DWORD got = 0;
    if (!::GetOverlappedResult(port_.get(), &watch_, &got, FALSE)) {
      return LastError();
    }
    held_ = got == 1;
    return 0;
  }

  UniqueHandle port_;
  PortEvents events_;
  // The watch, on the receive thread alone.
  OVERLAPPED watch_{};
  bool watching_ = false;
  uint8_t held_byte_ = 0;
  bool held_ = false;
};

}  // namespace

// The line settings (speed, parity, flow control) stay as the driver has them, and the queues
// are not purged.
Result<std::unique_ptr<Transport>> OpenSerialTransport(const std::string& device,
                                                       const Timing& timing) {
  using Opened = Result<std::unique_ptr<Transport>>;
  HANDLE port = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    return Opened::Failure(LastError());
  }
  UniqueHandle owned(port);
  Result<PortEvents> events = OpenPortEvents();
  if (!events.ok()) {
    return Opened::Failure(events.cause);
  }
  COMMTIMEOUTS timeouts{};
  timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(timing.serial_write_per_byte.count());
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(timing.transport_timeout.count());
  (void)::SetCommTimeouts(owned.get(), &timeouts);
  return NewTransport<SerialTransport>(std::move(owned), OpenManualEvent(),
                                       std::move(events.value));
}

}  // namespace tickwell
