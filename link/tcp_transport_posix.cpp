#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "link/connecting_socket.h"
#include "link/fd_transport_posix.h"
#include "link/link_errors.h"
#include "link/new_transport.h"

namespace tickwell {
namespace {

class TcpTransport final : public FdTransport {
 public:
  TcpTransport(UniqueFd fd, UniqueFd wakeup, milliseconds send_limit)
      : FdTransport(std::move(fd), std::move(wakeup)), send_limit_(send_limit) {}

  Result<size_t> Read(std::span<uint8_t> into) override {
    Result<size_t> got = FdTransport::Read(into);
    // Asked only when bytes were waiting: nothing means the peer has closed.
    if (got.ok() && got.value == 0) {
      NoteLost(kLinkAborted);
      return Result<size_t>::Failure(kLinkAborted);
    }
    return got;
  }

  // The whole frame within the send limit, or the cause: a frame only partly sent is no frame.
  // Each send waits for room within SO_SNDTIMEO and returns what it took by then, so a short
  // count is the limit struck, or a signal before it, after which the rest is sent.
  int Write(std::string_view bytes) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + send_limit_;
    for (;;) {
      // A peer that closed must give an error code, never SIGPIPE.
      const ssize_t put = ::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (put < 0) {
        const int cause = errno;
        // No room within the send time-out loses nothing; any other failure is the line's end.
        if (cause != EAGAIN && cause != EWOULDBLOCK && cause != EINTR) {
          NoteLost(cause);
        }
        return cause;
      }
      bytes.remove_prefix(static_cast<size_t>(put));
      if (bytes.empty()) {
        return 0;
      }
      if (Clock::now() >= deadline) {
        return EAGAIN;  // as a send that found no room at all
      }
    }
  }

 protected:
  // A look that takes nothing: the end of the stream, a reset's cause, or bytes after all.
  int EndCause() override {
    char byte = 0;
    const ssize_t got = ::recv(fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (got >= 0) {
      return got == 0 ? kLinkAborted : 0;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : errno;
  }

 private:
  milliseconds send_limit_;
};

class PosixConnectingSocket final : public ConnectingSocket {
 public:
  explicit PosixConnectingSocket(UniqueFd socket) : socket_(std::move(socket)) {}

  int SetNonBlocking() override { return SetBlocking(false); }

  void StartConnect(const addrinfo& address) override {
    (void)::connect(socket_.get(), address.ai_addr, address.ai_addrlen);
  }

  // A failed attempt shows as an error or a hang-up, or in SO_ERROR.
  Result<ConnectProgress> WaitWritable(milliseconds limit) override {
    using Seen = Result<ConnectProgress>;
    // POLLERR and POLLHUP are reported without being requested.
    pollfd pfd{.fd = socket_.get(), .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(limit.count()));
    if (ready < 0) {
      // An interrupted poll counts as pending, so the caller's loop checks for cancellation and
      // its deadline before it waits again.
      return errno == EINTR ? Seen::Success(ConnectProgress::kPending) : Seen::Failure(errno);
    }
    if (ready == 0) {
      return Seen::Success(ConnectProgress::kPending);
    }
    // The poll returned an event that is neither writability, an error nor a hang-up, such as
    // POLLNVAL for an invalid descriptor.
    if ((pfd.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
      return Seen::Success(ConnectProgress::kLost);
    }
    // Writability alone does not prove a connection, as a refused attempt also makes the socket
    // writable.
    int failure = 0;
    socklen_t size = sizeof failure;
    const bool connected =
        ::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 &&
        (pfd.revents & POLLOUT) != 0;
    if (!connected) {
      // Kept here because reading SO_ERROR clears it, so a second query would no longer find the
      // cause. It stays 0 if the socket gave no error.
      failed_cause_ = failure;
    }
    return Seen::Success(connected ? ConnectProgress::kConnected : ConnectProgress::kFailed);
  }

  int FailedAttemptCause() const override { return failed_cause_; }

  // Blocking again: a send waits for room within the send time-out, and the waits for bytes
  // are polls.
  Result<std::unique_ptr<Transport>> MakeTransport(milliseconds timeout) && override {
    const timeval wait{.tv_sec = static_cast<time_t>(timeout.count() / 1000),
                       .tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (const int cause = SetBlocking(true); cause != 0) {
      return Result<std::unique_ptr<Transport>>::Failure(cause);
    }
    return NewTransport<TcpTransport>(std::move(socket_), OpenWakeup(), timeout);
  }

 private:
  int SetBlocking(bool blocking) {
    const int flags = ::fcntl(socket_.get(), F_GETFL);
    if (flags < 0) {
      return errno;
    }
    // Only O_NONBLOCK changes; the other flags read above are written back as they were.
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(socket_.get(), F_SETFL, wanted) < 0 ? errno : 0;
  }

  UniqueFd socket_;
  int failed_cause_ = 0;  // SO_ERROR of the failed attempt
};

}  // namespace

Result<std::unique_ptr<ConnectingSocket>> OpenConnectingSocket() {
  using Opened = Result<std::unique_ptr<ConnectingSocket>>;
  // Created in blocking mode and not yet connected; close-on-exec keeps it out of programs the
  // process starts.
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!socket) {
    return Opened::Failure(errno);
  }
  return Opened::Success(std::make_unique<PosixConnectingSocket>(std::move(socket)));
}

}  // namespace tickwell
