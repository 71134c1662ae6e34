#pragma once

#include <windows.h>
#include <winsock2.h>

#include <utility>

namespace tickwell {

// Owns one kernel object handle, or one socket, and closes it.
template <typename Native, Native kNone, auto Close>
class UniqueNative {
 public:
  UniqueNative() = default;
  explicit UniqueNative(Native native) : native_(native) {}
  UniqueNative(UniqueNative&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  UniqueNative& operator=(UniqueNative&& other) noexcept {
    if (this != &other) {
      Reset();
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  UniqueNative(const UniqueNative&) = delete;
  UniqueNative& operator=(const UniqueNative&) = delete;
  ~UniqueNative() { Reset(); }

  Native get() const { return native_; }
  explicit operator bool() const { return native_ != kNone; }
  void Reset() {
    if (native_ != kNone) {
      Close(native_);
      native_ = kNone;
    }
  }

 private:
  Native native_ = kNone;
};

inline void CloseNativeHandle(HANDLE handle) {
  ::CloseHandle(handle);
}
inline void CloseNativeSocket(SOCKET socket) {
  ::closesocket(socket);
}

// Null when empty. CreateFile reports failure as INVALID_HANDLE_VALUE, which is not a constant
// here: its result is wrapped only once it is known to be valid.
using UniqueHandle = UniqueNative<HANDLE, nullptr, CloseNativeHandle>;
using UniqueSocket = UniqueNative<SOCKET, INVALID_SOCKET, CloseNativeSocket>;

}  // namespace tickwell
