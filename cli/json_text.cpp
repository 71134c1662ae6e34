#include "cli/json_text.h"

#include <algorithm>

#include "messages/translate.h"

namespace tickwell::cli {
namespace {

using Json = nlohmann::json;

// Builds nothing: notes where and why a text stops being JSON, which the parse that builds the
// value, told to throw nothing, does not keep.
class ErrorFinder {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(size_t) { return true; }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& error) {
    at = position;
    out_of_range = dynamic_cast<const Json::out_of_range*>(&error) != nullptr;
    return false;
  }

  size_t at = 0;
  bool out_of_range = false;
};

constexpr std::string_view kBlank = " \t\r\n";

}  // namespace

JsonText ParseJson(std::string_view text) {
  JsonText parsed;
  parsed.value = Json::parse(text, nullptr, false);
  if (parsed.value.is_discarded()) {
    ErrorFinder finder;
    Json::sax_parse(text, &finder);
    parsed.error_at = std::min(finder.at, text.size());
    parsed.why = finder.out_of_range ? Tr("a number beyond the range of a double") : Tr("not JSON");
  }
  return parsed;
}

std::vector<JsonPiece> JsonValues(std::string_view text) {
  std::vector<JsonPiece> pieces;
  for (size_t at = text.find_first_not_of(kBlank); at != std::string_view::npos;) {
    size_t end = text.size();
    int depth = 0;
    bool in_string = false;
    for (size_t k = at; k < text.size(); ++k) {
      const char c = text[k];
      if (in_string) {
        k += c == '\\' ? 1 : 0;
        in_string = c != '"';
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        end = k + 1;
        break;
      }
    }
    pieces.push_back({at, text.substr(at, end - at)});
    at = text.find_first_not_of(kBlank, end);
  }
  return pieces;
}

}  // namespace tickwell::cli
