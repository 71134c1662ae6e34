#pragma once

#include <string>
#include <string_view>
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

// A text from the command line as the messages quote it.
inline std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

}  // namespace tickwell::cli
