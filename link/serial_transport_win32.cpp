#include <windows.h>

#include "link/interruptible_transport_win32.h"
#include "link/new_transport.h"

namespace tickwell {
namespace {

int LastError() {
  return static_cast<int>(::GetLastError());
}

// The longest gap between two bytes of one read; a read asks only for the bytes waiting anyway.
constexpr DWORD kReadInterval = 50;
constexpr DWORD kReadPerByte = 10;

class SerialTransport final : public InterruptibleTransport {
 public:
  SerialTransport(UniqueHandle port, UniqueHandle interrupt)
      : InterruptibleTransport(std::move(interrupt)), port_(std::move(port)) {}

  // Also clears the port's error flags. A port that has vanished fails the query, and that poll
  // finds the line idle.
  int BytesWaiting() override {
    DWORD errors = 0;
    COMSTAT status{};
    return ::ClearCommError(port_.get(), &errors, &status) ? static_cast<int>(status.cbInQue) : 0;
  }

  Result<size_t> Read(std::span<uint8_t> into) override {
    DWORD got = 0;
    if (!::ReadFile(port_.get(), into.data(), static_cast<DWORD>(into.size()), &got, nullptr)) {
      const int cause = LastError();
      NotePeerGone();
      return Result<size_t>::Failure(cause);
    }
    return Result<size_t>::Success(got);
  }

  // What the port took is not counted: its write time-out bounds the call.
  int Write(std::string_view bytes) override {
    DWORD put = 0;
    return ::WriteFile(port_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)
               ? 0
               : LastError();
  }

 private:
  UniqueHandle port_;
};

}  // namespace

// The line settings (speed, parity, flow control) stay as the driver has them, and the queues
// are not purged.
Result<std::unique_ptr<Transport>> OpenSerialTransport(const std::string& device,
                                                       const Timing& timing) {
  using Opened = Result<std::unique_ptr<Transport>>;
  HANDLE port = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    return Opened::Failure(LastError());
  }
  UniqueHandle owned(port);
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = kReadInterval;
  timeouts.ReadTotalTimeoutMultiplier = kReadPerByte;
  timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(timing.transport_timeout.count());
  timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(timing.serial_write_per_byte.count());
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(timing.transport_timeout.count());
  (void)::SetCommTimeouts(owned.get(), &timeouts);
  return NewTransport<SerialTransport>(std::move(owned), OpenInterruptEvent());
}

}  // namespace tickwell
