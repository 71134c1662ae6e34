/*
 * Gives a system object a single owner that closes it on destruction, on Reset or when another is
 * moved in. Moving hands the value over and leaves kNone behind, so the source closes nothing.
 */
#pragma once

#include <utility>

namespace tickwell {

// Owns one object of the system, which Close gives back; kNone is no object.
template <typename Native, Native kNone, auto Close>
class UniqueNative {
 public:
  UniqueNative() = default;
  explicit UniqueNative(Native native) : native_(native) {}
  UniqueNative(UniqueNative&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  UniqueNative& operator=(UniqueNative&& other) noexcept {
    // Without this check a self-move would close the object it should keep.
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

}  // namespace tickwell
