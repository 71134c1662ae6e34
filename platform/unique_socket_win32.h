// A Winsock socket and its owner, without <winsock2.h>: a header above the system can hold one
// and keep the system's macros away from what includes it.
#pragma once

#include <cstdint>

#include "platform/unique_native.h"

namespace tickwell {

// SOCKET, which is a UINT_PTR, and INVALID_SOCKET; unique_socket_win32.cpp checks both.
using NativeSocket = std::uintptr_t;
inline constexpr NativeSocket kInvalidSocket = ~NativeSocket{0};

void CloseNativeSocket(NativeSocket socket);

// Owns one socket and closes it.
using UniqueSocket = UniqueNative<NativeSocket, kInvalidSocket, CloseNativeSocket>;

}  // namespace tickwell
