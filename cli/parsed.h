#pragma once

#include <string>
#include <utility>

namespace tickwell::cli {

// A value read from the command line, or why it could not be read.
template <typename T>
struct Parsed {
  T value{};
  std::string error;  // empty when value holds

  bool ok() const { return error.empty(); }
  static Parsed Failure(std::string why) { return {T{}, std::move(why)}; }
};

}  // namespace tickwell::cli
