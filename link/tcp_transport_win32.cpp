#include <winsock2.h>
#include <ws2tcpip.h>

#include "link/connecting_socket.h"
#include "link/line_interrupt_win32.h"
#include "link/link_errors.h"
#include "link/new_transport.h"

namespace tickwell {
namespace {

int LastSocketError() {
  return ::WSAGetLastError();
}

// Waits on the socket's network events (WSAEventSelect), which leaves the socket non-blocking,
// and the interrupt, in one wait: it ends when bytes come, when the line ends or when interrupted.
// Sends are overlapped, with an event of their own: one that finds no room waits for it within
// the send limit or until interrupted, and only the receive thread reads the network events, so
// a send never takes a read's event from it.
class TcpTransport final : public Transport {
 public:
  TcpTransport(UniqueSocket socket, UniqueHandle interrupt, UniqueHandle events, UniqueHandle sent,
               milliseconds send_limit)
      : interrupt_(std::move(interrupt)),
        socket_(std::move(socket)),
        events_(std::move(events)),
        sent_(std::move(sent)),
        send_limit_(send_limit) {}

  // Only this thread reads, so bytes seen waiting stay there until it reads them: a count
  // already known is not asked for again.
  int BytesWaiting() override {
    if (known_waiting_ == 0) {
      u_long waiting = 0;
      known_waiting_ =
          ::ioctlsocket(socket_.get(), FIONREAD, &waiting) == 0 ? static_cast<int>(waiting) : 0;
    }
    return known_waiting_;
  }

  Result<size_t> Read(std::span<uint8_t> into) override {
    const int got = ::recv(socket_.get(), reinterpret_cast<char*>(into.data()),
                           static_cast<int>(into.size()), 0);
    known_waiting_ = 0;
    if (got == SOCKET_ERROR) {
      const int cause = LastSocketError();
      if (cause != WSAEWOULDBLOCK) {
        NoteLost(cause);
      }
      return Result<size_t>::Failure(cause);
    }
    // Asked only when bytes were waiting: nothing means the peer has closed.
    if (got == 0) {
      NoteLost(kLinkAborted);
      return Result<size_t>::Failure(kLinkAborted);
    }
    return Result<size_t>::Success(static_cast<size_t>(got));
  }

  int Write(std::string_view bytes) override {
    const int cause = Send(bytes);
    // No room within the send limit, or the close's interrupt, loses nothing; any other failure
    // is the line's end.
    if (cause != 0 && cause != WSAETIMEDOUT && cause != WSAEINTR) {
      NoteLost(cause);
    }
    return cause;
  }

  void WaitReadable(milliseconds limit) override {
    const HANDLE line = WatchLine();
    // Bytes may have come before the line was watched, their event already taken (a socket's read
    // event is not told again until they are read): they are not waited for. What came before a
    // loss is read before the loss is told.
    if (line == nullptr || BytesWaiting() > 0) {
      return;
    }
    if (interrupt_.Await(line, limit)) {
      if (const int cause = EndCause(); cause != 0) {
        NoteLost(cause);
      }
    }
  }

  void Pause(milliseconds limit) override { interrupt_.Pause(limit); }
  void Interrupt() override { interrupt_.Set(); }

 private:
  // The event that is set once bytes may be waiting or the line has ended, ready for one wait;
  // null once the line is lost, its cause noted. The events of a wake that found bytes are read
  // here, once those bytes have been read and their reply passed on, not on the reply's way.
  HANDLE WatchLine() {
    if (events_unread_) {
      events_unread_ = false;
      if (const int cause = CloseCause(); cause != 0) {
        NoteLost(cause);
        return nullptr;
      }
    }
    return events_.get();
  }

  // Once that event is set: the cause of the line's end, or 0 when it has not ended.
  int EndCause() {
    if (BytesWaiting() > 0) {
      events_unread_ = true;
      return 0;
    }
    return CloseCause();
  }

  // The blocking send's rule, everything within the send limit or WSAETIMEDOUT, with an overlapped
  // send, so that an interrupt ends its wait for room too (WSAEINTR).
  int Send(std::string_view bytes) {
    WSABUF buffer{.len = static_cast<ULONG>(bytes.size()), .buf = const_cast<char*>(bytes.data())};
    OVERLAPPED sending{};
    sending.hEvent = sent_.get();
    // No count here: with an OVERLAPPED given, the result's is the one to read ("Use NULL for this
    // parameter if the lpOverlapped parameter is not NULL to avoid potentially erroneous results").
    if (::WSASend(socket_.get(), &buffer, 1, nullptr, 0, &sending, nullptr) == SOCKET_ERROR) {
      if (const int cause = LastSocketError(); cause != WSA_IO_PENDING) {
        return cause;
      }
      if (!interrupt_.Await(sending.hEvent, send_limit_)) {
        ::CancelIoEx(reinterpret_cast<HANDLE>(socket_.get()), &sending);
      }
    }
    DWORD put = 0;
    DWORD flags = 0;
    const bool sent = ::WSAGetOverlappedResult(socket_.get(), &sending, &put, TRUE, &flags);
    const int cause = sent ? 0 : LastSocketError();
    // Unset again for the next send: here, after the frame has gone, not before it.
    ::ResetEvent(sending.hEvent);
    if (cause != WSA_OPERATION_ABORTED) {
      return cause;
    }
    return interrupt_.IsSet() ? WSAEINTR : WSAETIMEDOUT;
  }

  // Reads the network events, which also resets their event object: 0 until the connection has
  // closed, then kLinkAborted for the peer's close, its cause for a reset or an abort. A failed
  // read of the events counts as the close, with its cause.
  int CloseCause() {
    WSANETWORKEVENTS seen{};
    if (::WSAEnumNetworkEvents(socket_.get(), events_.get(), &seen) != 0) {
      return LastSocketError();
    }
    if ((seen.lNetworkEvents & FD_CLOSE) == 0) {
      return 0;
    }
    const int cause = seen.iErrorCode[FD_CLOSE_BIT];
    return cause != 0 ? cause : kLinkAborted;
  }

  LineInterrupt interrupt_;
  UniqueSocket socket_;
  UniqueHandle events_;  // FD_READ and FD_CLOSE; manual reset
  UniqueHandle sent_;    // the overlapped send's; unset between sends
  // On the receive thread alone.
  int known_waiting_ = 0;
  bool events_unread_ = false;
  milliseconds send_limit_;
};

class WinsockConnectingSocket final : public ConnectingSocket {
 public:
  explicit WinsockConnectingSocket(UniqueSocket socket) : socket_(std::move(socket)) {}

  int SetNonBlocking() override {
    u_long non_blocking = 1;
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

  // The socket stays non-blocking, as WSAEventSelect wants it: the transport keeps the send
  // limit itself, and reads only what is waiting.
  Result<std::unique_ptr<Transport>> MakeTransport(milliseconds timeout) && override {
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
                                      std::move(events.value), std::move(sent.value), timeout);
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
