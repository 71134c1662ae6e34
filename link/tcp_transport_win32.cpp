#include <winsock2.h>
#include <ws2tcpip.h>

#include "link/connecting_socket.h"
#include "link/interruptible_transport_win32.h"
#include "link/link_errors.h"
#include "link/new_transport.h"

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

class WinsockConnectingSocket final : public ConnectingSocket {
 public:
  explicit WinsockConnectingSocket(UniqueSocket socket) : socket_(std::move(socket)) {}

  // Winsock takes these time-outs in milliseconds.
  void SetTimeouts(milliseconds timeout) override {
    const DWORD wait = static_cast<DWORD>(timeout.count());
    const char* const value = reinterpret_cast<const char*>(&wait);
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, value, sizeof wait);
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, value, sizeof wait);
  }

  int SetBlocking(bool blocking) override {
    u_long non_blocking = blocking ? 0 : 1;
    return ::ioctlsocket(socket_.get(), FIONBIO, &non_blocking) != 0 ? LastSocketError() : 0;
  }

  void StartConnect(const addrinfo& address) override {
    (void)::connect(socket_.get(), address.ai_addr, static_cast<int>(address.ai_addrlen));
  }

  // Only writability is asked: a refused or failed attempt shows in the exception set, so it is
  // never seen as failed and runs the whole wait.
  Result<ConnectProgress> WaitWritable(milliseconds limit) override {
    using Seen = Result<ConnectProgress>;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket_.get(), &writable);
    timeval wait{.tv_sec = static_cast<long>(limit.count() / 1000),
                 .tv_usec = static_cast<long>(limit.count() % 1000 * 1000)};
    const int ready = ::select(0, nullptr, &writable, nullptr, &wait);
    if (ready == SOCKET_ERROR) {
      return Seen::Failure(LastSocketError());
    }
    if (ready == 0) {
      return Seen::Success(ConnectProgress::kPending);
    }
    return Seen::Success(FD_ISSET(socket_.get(), &writable) ? ConnectProgress::kConnected
                                                            : ConnectProgress::kLost);
  }

  Result<std::unique_ptr<Transport>> MakeTransport() && override {
    return NewTransport<TcpTransport>(std::move(socket_), OpenInterruptEvent());
  }

 private:
  UniqueSocket socket_;
};

}  // namespace

Result<std::unique_ptr<ConnectingSocket>> OpenConnectingSocket() {
  using Opened = Result<std::unique_ptr<ConnectingSocket>>;
  UniqueSocket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) {
    return Opened::Failure(LastSocketError());
  }
  return Opened::Success(std::make_unique<WinsockConnectingSocket>(std::move(socket)));
}

}  // namespace tickwell
