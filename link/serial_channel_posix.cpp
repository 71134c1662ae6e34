#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "link/channel.h"
#include "link/link_errors.h"

namespace tickwell {
namespace {

// Per-byte allowance on top of the fixed write time-out, as a COM port's write multiplier.
constexpr milliseconds kWritePerByte{10};

class SerialChannel final : public Channel {
 public:
  SerialChannel(int fd, milliseconds write_timeout) : fd_(fd), write_timeout_(write_timeout) {}
  ~SerialChannel() override { ::close(fd_); }

  int BytesWaiting() override {
    // A device that vanished fails the query; that poll then finds the line idle.
    int waiting = 0;
    return ::ioctl(fd_, FIONREAD, &waiting) == 0 ? waiting : 0;
  }

  int ReadOne(uint8_t& byte) override { return ::read(fd_, &byte, 1) < 0 ? errno : 0; }

  int Write(std::string_view bytes) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + write_timeout_ + kWritePerByte * static_cast<int>(bytes.size());
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put > 0) {
        bytes.remove_prefix(static_cast<size_t>(put));
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) {
        return errno;
      }
      const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        return kLinkTimeout;
      }
      pollfd pfd{.fd = fd_, .events = POLLOUT, .revents = 0};
      if (::poll(&pfd, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        return errno;
      }
    }
    return 0;
  }

 private:
  int fd_;
  milliseconds write_timeout_;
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

int OpenSerialChannel(const std::string& device, const Timing& timing,
                      std::unique_ptr<Channel>& channel) {
  // Non-blocking: the open must not wait for a carrier, and writes are bounded by poll.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return errno;
  }
  // Exclusive, as a COM port is: the lock keeps out a second instance, even one run as root.
  int cause = 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    cause = errno == EWOULDBLOCK ? EBUSY : errno;
  } else {
    cause = MakeRaw(fd);
  }
  if (cause != 0) {
    ::close(fd);
    return cause;
  }
  channel = std::make_unique<SerialChannel>(fd, timing.channel_timeout);
  return 0;
}

}  // namespace tickwell
