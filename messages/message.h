#pragma once

#include <string>
#include <utility>
#include <vector>

#include "messages/translate.h"

namespace tickwell {

// A message both as a script reads it (JSON, CSV: English whatever the language) and as a
// person reads it (the catalog's language).
struct Message {
  std::string english;
  std::string shown;

  // A text that is the same in every language: a name, a number, a word of SETTINGS.
  static Message Same(std::string text) { return {.english = text, .shown = text}; }

  bool empty() const { return english.empty(); }
};

// The text that make composes with Tr, composed once in English and once as shown.
template <typename Make>
Message Told(Make&& make) {
  Message message;
  {
    const EnglishOnly english;
    message.english = make();
  }
  message.shown = std::forward<Make>(make)();
  return message;
}

// pattern, a text of the catalog, with its %1, %2 ... filled by values, in each language.
inline Message Wrapped(std::string_view pattern, std::initializer_list<Message> values) {
  std::vector<std::string_view> english;
  std::vector<std::string_view> shown;
  for (const Message& value : values) {
    english.push_back(value.english);
    shown.push_back(value.shown);
  }
  return {.english = Filled(pattern, std::span<const std::string_view>(english)),
          .shown = Filled(Tr(pattern), std::span<const std::string_view>(shown))};
}

}  // namespace tickwell
