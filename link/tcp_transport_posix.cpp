#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "link/fd_transport_posix.h"
#include "link/link_errors.h"

namespace tickwell {
namespace {

class TcpTransport final : public FdTransport {
 public:
  using FdTransport::FdTransport;

  Result<size_t> Read(std::span<uint8_t> into) override {
    Result<size_t> got = FdTransport::Read(into);
    // Asked only when bytes were waiting: nothing means the peer has closed.
    if (got.ok() && got.value == 0) {
      NotePeerGone();
      return Result<size_t>::Failure(kLinkAborted);
    }
    return got;
  }

  int Write(std::string_view bytes) override {
    // A peer that closed must give an error code, never SIGPIPE.
    if (::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
      const int cause = errno;
      NotePeerGone();
      return cause;
    }
    return 0;
  }
};

timeval ToTimeval(milliseconds ms) {
  return timeval{.tv_sec = static_cast<time_t>(ms.count() / 1000),
                 .tv_usec = static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
}

int SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    return errno;
  }
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, wanted) < 0 ? errno : 0;
}

// Sleeps until deadline in steps of check, asking cancelled at each; true once it said so.
bool CancelledBefore(std::chrono::steady_clock::time_point deadline, milliseconds check,
                     const std::function<bool()>& cancelled) {
  using Clock = std::chrono::steady_clock;
  while (Clock::now() < deadline) {
    if (cancelled()) {
      return true;
    }
    std::this_thread::sleep_until(std::min(deadline, Clock::now() + check));
  }
  return false;
}

// Only an established connection ends the wait early: a refused or failed attempt runs the
// whole wait and times out, unless it is cancelled.
int WaitForConnection(int fd, const Timing& timing, const std::function<bool()>& cancelled) {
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
    pollfd pfd{.fd = fd, .events = POLLOUT, .revents = 0};
    const int ready =
        ::poll(&pfd, 1, static_cast<int>(std::min(left, timing.cancel_check).count()));
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (ready == 0) {
      continue;
    }
    if ((pfd.revents & POLLOUT) == 0 && (pfd.revents & (POLLERR | POLLHUP)) == 0) {
      return kLinkAborted;
    }
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0 &&
        (pfd.revents & POLLOUT) != 0) {
      return 0;
    }
    return CancelledBefore(deadline, timing.cancel_check, cancelled) ? kLinkAborted : kLinkTimeout;
  }
}

}  // namespace

Result<std::unique_ptr<Transport>> OpenTcpTransport(const std::string& host,
                                                    const std::string& port, const Timing& timing,
                                                    const std::function<bool()>& cancelled) {
  using Opened = Result<std::unique_ptr<Transport>>;
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!socket) {
    return Opened::Failure(errno);
  }
  const timeval timeout = ToTimeval(timing.transport_timeout);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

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
  (void)::connect(socket.get(), found->ai_addr, found->ai_addrlen);
  ::freeaddrinfo(found);

  if (const int cause = WaitForConnection(socket.get(), timing, cancelled); cause != 0) {
    return Opened::Failure(cause);
  }
  if (const int cause = SetBlocking(socket.get(), true); cause != 0) {
    return Opened::Failure(cause);
  }
  Result<UniqueFd> wakeup = OpenWakeup();
  if (!wakeup.ok()) {
    return Opened::Failure(wakeup.cause);
  }
  return Opened::Success(
      std::make_unique<TcpTransport>(std::move(socket), std::move(wakeup.value)));
}

}  // namespace tickwell
