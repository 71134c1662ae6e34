/*
 * Opens a TCP connection with a bounded wait and wraps it as a blocking channel. The open creates
 * the socket, resolves the host, starts a non-blocking connect and polls for its outcome, then
 * makes the socket blocking again for the channel's reads and writes. A guard owns the descriptor
 * until the channel takes it, so every early return closes it. Failures come back as errno values,
 * resolver codes or the link's own codes, and the caller's channel is assigned only on success.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "link/channel.h"
#include "link/link_errors.h"

namespace tickwell {
namespace {

class TcpChannel final : public Channel {
 public:
  explicit TcpChannel(int fd) : fd_(fd) {}
  ~TcpChannel() override { ::close(fd_); }

  int BytesWaiting() override {
    int waiting = 0;
    // A failed query counts as no bytes waiting.
    return ::ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
  }

  int ReadOne(uint8_t& byte) override {
    const ssize_t got = ::recv(fd_, &byte, 1, 0);
    if (got < 0) {
      return errno;
    }
    // On a stream socket, a one-byte receive that returns 0 means the peer has closed its side,
    // which is reported as an error because no byte was stored.
    return got == 0 ? kLinkAborted : 0;
  }

  int Write(std::string_view bytes) override {
    // A peer that closed must give an error code, never SIGPIPE.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 ? errno : 0;
  }

 private:
  int fd_;
};

// Owns the socket until the connection is handed over.
struct SocketGuard {
  // A value of -1 means the descriptor has been handed over and must not be closed here.
  int fd;
  ~SocketGuard() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// Splits whole seconds from the rest: 1500 ms becomes 1 s and 500000 µs.
timeval ToTimeval(milliseconds ms) {
  return timeval{.tv_sec = static_cast<time_t>(ms.count() / 1000),
                 .tv_usec = static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
}

int SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    return errno;
  }
  // Changes O_NONBLOCK alone and keeps the other status flags.
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, wanted) < 0 ? errno : 0;
}

// Only an established connection ends the wait early: a refused or failed attempt runs the
// whole wait and times out, as the gateway's own tool has always reported it.
int WaitForConnection(int fd, milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  for (;;) {
    // Rounded up, so that a remainder under one millisecond still polls for 1 ms instead of
    // counting as expired.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return kLinkTimeout;
    }
    pollfd pfd{.fd = fd, .events = POLLOUT, .revents = 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) {
        // A signal does not extend the wait, since the time left is computed again from the fixed
        // deadline.
        continue;
      }
      return errno;
    }
    if (ready == 0) {
      return kLinkTimeout;
    }
    if ((pfd.revents & POLLOUT) == 0 && (pfd.revents & (POLLERR | POLLHUP)) == 0) {
      return kLinkAborted;
    }
    // A failed attempt can also make the socket writable, so SO_ERROR must be 0 as well before the
    // connection counts as established.
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 &&
        (pfd.revents & POLLOUT) != 0) {
      return 0;
    }
    std::this_thread::sleep_until(deadline);
    return kLinkTimeout;
  }
}

}  // namespace

int OpenTcpChannel(const std::string& host, const std::string& port, const Timing& timing,
                   std::unique_ptr<Channel>& channel) {
  SocketGuard socket{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)};
  if (socket.fd < 0) {
    return errno;
  }
  // These limits take effect once the socket is blocking again; the connect has its own limit.
  const timeval timeout = ToTimeval(timing.channel_timeout);
  ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(socket.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int resolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
      resolved != 0) {
    return resolved;
  }
  // Without this, connect itself could block for longer than connect_wait.
  if (const int cause = SetBlocking(socket.fd, false); cause != 0) {
    ::freeaddrinfo(found);
    return cause;
  }
  // Only the first address is tried; the wait below tells how the attempt went.
  (void)::connect(socket.fd, found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);

  if (const int cause = WaitForConnection(socket.fd, timing.connect_wait); cause != 0) {
    return cause;
  }
  if (const int cause = SetBlocking(socket.fd, true); cause != 0) {
    return cause;
  }
  // The channel is made before the guard lets go, so that the guard still closes the socket if the
  // allocation throws.
  channel = std::make_unique<TcpChannel>(socket.fd);
  socket.fd = -1;
  return 0;
}

}  // namespace tickwell
