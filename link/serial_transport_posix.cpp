#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <chrono>

#include "link/fd_transport_posix.h"
#include "link/link_errors.h"
#include "link/new_transport.h"

namespace tickwell {
namespace {

class SerialTransport final : public FdTransport {
 public:
  SerialTransport(UniqueFd fd, UniqueFd wakeup, const Timing& timing)
      : FdTransport(std::move(fd), std::move(wakeup)),
        write_timeout_(timing.transport_timeout),
        write_per_byte_(timing.serial_write_per_byte) {}

  int Write(std::string_view bytes) override {
    // As a COM port's write time-out: a fixed part and a part for every byte.
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + write_timeout_ + write_per_byte_ * static_cast<int>(bytes.size());
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd(), bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<size_t>(put));
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) {
        const int cause = errno;
        NoteLost(cause);  // a hung-up tty's write fails with EIO
        return cause;
      }
      const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return kLinkTimeout;
      }
      pollfd pfd{.fd = fd(), .events = POLLOUT, .revents = 0};
      if (::poll(&pfd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        return errno;
      }
    }
    return 0;
  }

 protected:
  // A raw tty is ready with nothing to read only once it has hung up: a pty whose other side
  // closed, a removed device's tty. Their calls fail with EIO.
  int EndCause() override { return EIO; }

 private:
  milliseconds write_timeout_;
  milliseconds write_per_byte_;
};

// No echo, no line editing, no translation or software flow control; the speed and the rest of
// the line settings stay as the driver has them.
int MakeRaw(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    return errno;
  }
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &tio) != 0 ? errno : 0;
}

}  // namespace

Result<std::unique_ptr<Transport>> OpenSerialTransport(const std::string& device,
                                                       const Timing& timing) {
  using Opened = Result<std::unique_ptr<Transport>>;
  // Non-blocking: the open must not wait for a carrier, and writes are bounded by poll.
  UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) {
    return Opened::Failure(errno);
  }
  // Exclusive, as a COM port is: the lock keeps out a second instance, even one run as root.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd.get(), TIOCEXCL) != 0) {
    return Opened::Failure(errno == EWOULDBLOCK ? EBUSY : errno);
  }
  if (const int cause = MakeRaw(fd.get()); cause != 0) {
    return Opened::Failure(cause);
  }
  return NewTransport<SerialTransport>(std::move(fd), OpenWakeup(), timing);
}

}  // namespace tickwell
