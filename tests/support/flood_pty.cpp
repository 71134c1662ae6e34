#include "tests/support/flood_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tickwell::test {
namespace {

const std::string kBytes(256, 'x');

}  // namespace

FloodPty::FloodPty() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char path[128];
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, path, sizeof path) != 0) {
    throw std::runtime_error("flood pty: cannot open");
  }
  path_ = path;
  slave_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (slave_ < 0 || ::tcgetattr(slave_, &mode) != 0) {
    throw std::runtime_error("flood pty: cannot open its slave");
  }
  ::cfmakeraw(&mode);
  ::tcsetattr(slave_, TCSANOW, &mode);
  // Full before anybody reads, and kept full.
  while (::write(master_, kBytes.data(), kBytes.size()) > 0) {
  }
  thread_ = std::thread(&FloodPty::Fill, this);
}

FloodPty::~FloodPty() {
  stop_ = true;
  thread_.join();
  ::close(slave_);
  ::close(master_);
}

void FloodPty::Fill() {
  while (!stop_) {
    pollfd pfd{.fd = master_, .events = POLLOUT, .revents = 0};
    if (::poll(&pfd, 1, 10) > 0) {
      (void)::write(master_, kBytes.data(), kBytes.size());
    }
  }
}

}  // namespace tickwell::test
