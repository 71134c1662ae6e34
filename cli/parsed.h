#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "command_line/shown_text.h"

namespace tickwell::cli {

// A value read from the command line, or why it could not be read.
template <typename T>
struct Parsed {
  T value{};
  std::string error;  // empty when value holds

  bool ok() const { return error.empty(); }
  static Parsed Failure(std::string why) { return {T{}, std::move(why)}; }
};

// A text from the command line or a file as the messages quote it: in double quotes, escaped
// and cut short (ShownText), since a file may hold anything.
inline std::string Quoted(std::string_view text) {
  constexpr size_t kLongestQuote = 60;
  return '"' + ShownText(text, kLongestQuote) + '"';
}

}  // namespace tickwell::cli
