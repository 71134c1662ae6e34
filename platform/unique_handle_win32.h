#pragma once

#include <windows.h>

#include "platform/unique_native.h"
#include "platform/unique_socket_win32.h"

namespace tickwell {

inline void CloseNativeHandle(HANDLE handle) {
  ::CloseHandle(handle);
}

// Owns one kernel object handle and closes it; null when empty. CreateFile reports failure as
// INVALID_HANDLE_VALUE, which is not a constant here: its result is wrapped only once it is
// known to be valid.
using UniqueHandle = UniqueNative<HANDLE, nullptr, CloseNativeHandle>;

}  // namespace tickwell
