#include <cerrno>

#include "sim/pty.h"

namespace tickwell::sim {

const bool kHasPty = false;

// Windows has no pty; its serial ports are real devices or a driver's.
Result<Pty> OpenPty() {
  return Result<Pty>::Failure(ENOSYS);
}

}  // namespace tickwell::sim
