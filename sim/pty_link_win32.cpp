#include <cerrno>

#include "sim/pty_link.h"

namespace tickwell::sim {

// Windows has no pty to link to; the options refuse --pty-link there.
int PtyLink::Make(const std::string&, const std::string&) {
  return ENOSYS;
}

PtyLink::~PtyLink() = default;

}  // namespace tickwell::sim
