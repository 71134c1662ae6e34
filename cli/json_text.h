#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tickwell::cli {

// A text read as one JSON value, without an exception whatever it holds.
struct JsonText {
  nlohmann::json value;  // discarded when the text is not JSON
  size_t error_at = 0;   // then the byte where it stops being JSON
  std::string why;       // and why: "not JSON", or a number beyond a double's range

  bool ok() const { return why.empty(); }
};
JsonText ParseJson(std::string_view text);

// One of the JSON values of a text that holds several one after another, as read --json prints
// its lines or jq re-indents them: the byte where it starts and its text.
struct JsonPiece {
  size_t at = 0;
  std::string_view text;
};

// The values of text in their order, each up to where the brackets it opens close, or the
// rest of the text when they do not: a piece that is not one value is for ParseJson to refuse.
std::vector<JsonPiece> JsonValues(std::string_view text);

}  // namespace tickwell::cli
