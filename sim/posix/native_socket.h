// The serving loop's sockets on POSIX: descriptors, as the pty's master is too.
#pragma once

#include "platform/unique_fd.h"

namespace tickwell::sim {

using NativeSocket = int;
using UniqueSocket = UniqueFd;
inline constexpr NativeSocket kNoSocket = -1;

}  // namespace tickwell::sim
