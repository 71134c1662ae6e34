#include "link/fd_transport_posix.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdint>

namespace tickwell {
namespace {

// Waits for any of fds, EINTR included in the limit; returns poll's result.
int PollFor(pollfd* fds, nfds_t count, milliseconds limit) {
  const int ready = ::poll(fds, count, limit == kNoLimit ? -1 : static_cast<int>(limit.count()));
  return ready < 0 && errno == EINTR ? 0 : ready;
}

}  // namespace

Result<UniqueFd> OpenWakeup() {
  UniqueFd wakeup(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  return wakeup ? Result<UniqueFd>::Success(std::move(wakeup)) : Result<UniqueFd>::Failure(errno);
}

int FdTransport::BytesWaiting() {
  // A device that vanished fails the query; that poll then finds the line idle.
  int waiting = 0;
  return ::ioctl(fd_.get(), FIONREAD, &waiting) == 0 ? waiting : 0;
}

Result<size_t> FdTransport::Read(std::span<uint8_t> into) {
  const ssize_t got = ::read(fd_.get(), into.data(), into.size());
  if (got < 0) {
    const int cause = errno;
    if (cause != EAGAIN && cause != EINTR) {
      NoteLost(cause);
    }
    return Result<size_t>::Failure(cause);
  }
  return Result<size_t>::Success(static_cast<size_t>(got));
}

void FdTransport::WaitReadable(milliseconds limit) {
  pollfd fds[2] = {{.fd = wake_.get(), .events = POLLIN, .revents = 0},
                   {.fd = fd_.get(), .events = POLLIN, .revents = 0}};
  if (PollFor(fds, 2, limit) <= 0 || fds[0].revents != 0 || BytesWaiting() > 0) {
    return;
  }
  // Ready with nothing to read: a hang-up, a reset, a vanished device.
  if (const int cause = EndCause(); cause != 0) {
    NoteLost(cause);
  }
}

void FdTransport::Pause(milliseconds limit) {
  pollfd wake{.fd = wake_.get(), .events = POLLIN, .revents = 0};
  PollFor(&wake, 1, limit);
}

void FdTransport::Interrupt() {
  const uint64_t one = 1;
  // A full counter is interrupted already.
  [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

}  // namespace tickwell
