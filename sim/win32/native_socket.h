// The serving loop's sockets on Windows: Winsock's.
#pragma once

#include "platform/unique_socket_win32.h"

namespace tickwell::sim {

using NativeSocket = tickwell::NativeSocket;
using UniqueSocket = tickwell::UniqueSocket;
inline constexpr NativeSocket kNoSocket = kInvalidSocket;

}  // namespace tickwell::sim
