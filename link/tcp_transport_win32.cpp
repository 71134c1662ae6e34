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

// Waits on the socket's network events (WSAEventSelect), which leaves the socket non-blocking.
// Sends are overlapped, with an event of their own: one that finds no room waits for it within
// the send limit or until interrupted, and only the receive thread reads the network events, so
// a send never takes a read's event from it.
class TcpTransport final : public InterruptibleTransport {
 public:
  TcpTransport(UniqueSocket socket, UniqueHandle interrupt, UniqueHandle events, UniqueHandle sent,
               milliseconds send_limit)
      : InterruptibleTransport(std::move(interrupt)),
        socket_(std::move(socket)),
        events_(std::move(events)),
        sent_(std::move(sent)),
        send_limit_(send_limit) {}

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
    const int cause = Send(bytes);
    if (cause != 0) {
      NotePeerGone();
    }
    return cause;
  }

 protected:
  HANDLE WatchLine() override { return events_.get(); }

  // Reading the events also resets the event object.
  bool LineEnded() override {
    WSANETWORKEVENTS seen{};
    return ::WSAEnumNetworkEvents(socket_.get(), events_.get(), &seen) != 0 ||
           (seen.lNetworkEvents & FD_CLOSE) != 0;
  }

 private:
  // The blocking send's rule, everything within the send limit or WSAETIMEDOUT, with an overlapped
  // send, so that an interrupt ends its wait for room too (WSAEINTR).
  int Send(std::string_view bytes) {
    WSABUF buffer{.len = static_cast<ULONG>(bytes.size()), .buf = const_cast<char*>(bytes.data())};
    OVERLAPPED sending{};
    sending.hEvent = sent_.get();
    ::ResetEvent(sending.hEvent);  // a send that ended at once leaves it set
    DWORD put = 0;
    if (::WSASend(socket_.get(), &buffer, 1, &put, 0, &sending, nullptr) == SOCKET_ERROR) {
      if (const int cause = LastSocketError(); cause != WSA_IO_PENDING) {
        return cause;
      }
      if (!AwaitEvent(sending.hEvent, send_limit_)) {
        ::CancelIoEx(reinterpret_cast<HANDLE>(socket_.get()), &sending);
      }
    }
    DWORD flags = 0;
    if (::WSAGetOverlappedResult(socket_.get(), &sending, &put, TRUE, &flags)) {
      return 0;
    }
    const int cause = LastSocketError();
    if (cause != WSA_OPERATION_ABORTED) {
      return cause;
    }
    return Interrupted() ? WSAEINTR : WSAETIMEDOUT;
  }

  UniqueSocket socket_;
  UniqueHandle events_;  // FD_READ and FD_CLOSE; manual reset
  UniqueHandle sent_;    // the overlapped send's
  milliseconds send_limit_;
};

class WinsockConnectingSocket final : public ConnectingSocket {
 public:
  explicit WinsockConnectingSocket(UniqueSocket socket) : socket_(std::move(socket)) {}

  // Winsock takes these time-outs in milliseconds. The open connection keeps the send limit
  // itself, as its socket is non-blocking.
  void SetTimeouts(milliseconds timeout) override {
    send_limit_ = timeout;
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
    using Made = Result<std::unique_ptr<Transport>>;
    Result<UniqueHandle> events = OpenManualEvent();
    Result<UniqueHandle> sent = OpenManualEvent();
    if (!events.ok() || !sent.ok()) {
      return Made::Failure(events.ok() ? sent.cause : events.cause);
    }
    if (::WSAEventSelect(socket_.get(), events.value.get(), FD_READ | FD_CLOSE) != 0) {
      return Made::Failure(LastSocketError());
    }
    return NewTransport<TcpTransport>(std::move(socket_), OpenManualEvent(),
                                      std::move(events.value), std::move(sent.value), send_limit_);
  }

 private:
  UniqueSocket socket_;
  milliseconds send_limit_{0};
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
