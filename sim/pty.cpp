/*
 * Opens a pty master, unlocks and names its slave, then opens the slave and makes it raw; the
 * first step to fail ends the sequence with its error number.
 */
#include "sim/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>

namespace tickwell::sim {

Pty OpenPty() {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    return {.error = errno};
  }
  char path[128];
  // ptsname_r returns the error number itself, so errno is not consulted here.
  if (const int error = ::ptsname_r(master.get(), path, sizeof path); error != 0) {
    return {.error = error};
  }
  UniqueFd slave(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios mode{};
  if (!slave || ::tcgetattr(slave.get(), &mode) != 0) {
    return {.error = errno};
  }
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave.get(), TCSANOW, &mode) != 0) {
    return {.error = errno};
  }
  return {.master = std::move(master), .slave = std::move(slave), .path = path, .error = 0};
}

}  // namespace tickwell::sim
