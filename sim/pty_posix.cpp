/*
 * Builds a pty pair in the order the system requires: the master first, then access to its slave,
 * the slave's name, the open slave and its raw mode.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

#include <cerrno>
#include <utility>

#include "sim/pty.h"

namespace tickwell::sim {

const bool kHasPty = true;

Result<Pty> OpenPty() {
  // O_NOCTTY keeps the pty from becoming the process's controlling terminal. O_NONBLOCK is set on
  // the master alone.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    return Result<Pty>::Failure(errno);
  }
  char path[128];
  if (const int error = ::ptsname_r(master.get(), path, sizeof path); error != 0) {
    return Result<Pty>::Failure(error);
  }
  UniqueFd slave(::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios mode{};
  // The current settings are read first because cfmakeraw alters only some of them.
  if (!slave || ::tcgetattr(slave.get(), &mode) != 0) {
    return Result<Pty>::Failure(errno);
  }
  ::cfmakeraw(&mode);
  if (::tcsetattr(slave.get(), TCSANOW, &mode) != 0) {
    return Result<Pty>::Failure(errno);
  }
  return Result<Pty>::Success(
      {.master = std::move(master), .slave = std::move(slave), .path = path});
}

}  // namespace tickwell::sim
