#pragma once

#include <utility>

namespace tickwell {

// A value, or the cause of the failure to make one: an errno, a system, socket or resolver code,
// or one of the link's own codes. A cause of 0 is success, and only then is value meaningful.
template <typename T>
struct Result {
  int cause = 0;
  T value{};

  bool ok() const { return cause == 0; }
  static Result Failure(int cause) { return Result{cause, T{}}; }
  static Result Success(T value) { return Result{0, std::move(value)}; }
};

}  // namespace tickwell
