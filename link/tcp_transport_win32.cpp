#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

#include "link/interruptible_transport_win32.h"
#include "link/link_errors.h"

namespace tickwell {
namespace {

int LastSocketError() {
  return ::WSAGetLastError();
}

class TcpTransport final : public InterruptibleTransport {
 public:
  TcpTransport(UniqueSocket socket, UniqueHandle interrupt)
      : InterruptibleTransport(std::move(interrupt)), socket_(std::move(socket)) {}

  int BytesWaiting() override {
    u_long waiting = 0;
    return ::ioctlsocket(socket_.get(), FIONREAD, &waiting) == 0 ? static_cast<int>(waiting) : 0;
  }

  Result<size_t> Read(std::span<uint8_t> into) override {
    const int got = ::recv(socket_.get(), reinterpret_cast<char*>(into.data()),
                           static_cast<int>(into.size()), 0);
    if (got == SOCKET_ERROR) {
      const int cause = LastSocketError();
      NotePeerGone();
      return Result<size_t>::Failure(cause);
    }
    // Asked only when bytes were waiting: nothing means the peer has closed.
    if (got == 0) {
      NotePeerGone();
      return Result<size_t>::Failure(kLinkAborted);
    }
    return Result<size_t>::Success(static_cast<size_t>(got));
  }

  int Write(std::string_view bytes) override {
    if (::send(socket_.get(), bytes.data(), static_cast<int>(bytes.size()), 0) == SOCKET_ERROR) {
      const int cause = LastSocketError();
      NotePeerGone();
      return cause;
    }
    return 0;
  }

 protected:
  // Readable with nothing to read is the end of the stream, or a reset.
  bool PeerClosed() override {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_.get(), &readable);
    timeval now{.tv_sec = 0, .tv_usec = 0};
    return ::select(0, &readable, nullptr, nullptr, &now) == 1 && BytesWaiting() == 0;
  }

 private:
  UniqueSocket socket_;
};

int SetBlocking(SOCKET socket, bool blocking) {
  u_long non_blocking = blocking ? 0 : 1;
  return ::ioctlsocket(socket, FIONBIO, &non_blocking) != 0 ? LastSocketError() : 0;
}

// Only writability is waited for: a refused or failed attempt shows in the exception set, which
// is not asked, so it runs the whole wait and times out, unless it is cancelled. The wait is
// made in steps, so that cancelled is asked at each.
int WaitForConnection(SOCKET socket, const Timing& timing, const std::function<bool()>& cancelled) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timing.connect_wait;
  for (;;) {
    if (cancelled()) {
      return kLinkAborted;
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return kLinkTimeout;
    }
    const milliseconds step = std::min(left, timing.cancel_check);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket, &writable);
    timeval wait{.tv_sec = static_cast<long>(step.count() / 1000),
                 .tv_usec = static_cast<long>(step.count() % 1000 * 1000)};
    const int ready = ::select(0, nullptr, &writable, nullptr, &wait);
    if (ready == SOCKET_ERROR) {
      return LastSocketError();
    }
    if (ready != 0) {
      return FD_ISSET(socket, &writable) ? 0 : kLinkAborted;
    }
  }
}

}  // namespace

Result<std::unique_ptr<Transport>> OpenTcpTransport(const std::string& host,
                                                    const std::string& port, const Timing& timing,
                                                    const std::function<bool()>& cancelled) {
  using Opened = Result<std::unique_ptr<Transport>>;
  UniqueSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) {
    return Opened::Failure(LastSocketError());
  }
  // Winsock takes these time-outs in milliseconds.
  const DWORD timeout = static_cast<DWORD>(timing.transport_timeout.count());
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int resolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
      resolved != 0) {
    return Opened::Failure(resolved);
  }
  if (const int cause = SetBlocking(socket.get(), false); cause != 0) {
    ::freeaddrinfo(found);
    return Opened::Failure(cause);
  }
  // Only the first address is tried; the wait below tells how the attempt went.
  (void)::connect(socket.get(), found->ai_addr, static_cast<int>(found->ai_addrlen));
  ::freeaddrinfo(found);

  if (const int cause = WaitForConnection(socket.get(), timing, cancelled); cause != 0) {
    return Opened::Failure(cause);
  }
  if (const int cause = SetBlocking(socket.get(), true); cause != 0) {
    return Opened::Failure(cause);
  }
  Result<UniqueHandle> interrupt = OpenInterruptEvent();
  if (!interrupt.ok()) {
    return Opened::Failure(interrupt.cause);
  }
  return Opened::Success(
      std::make_unique<TcpTransport>(std::move(socket), std::move(interrupt.value)));
}

}  // namespace tickwell
