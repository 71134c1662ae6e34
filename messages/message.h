#pragma once

#include <string>
#include <utility>

#include "messages/translate.h"

namespace tickwell {

// A message both as a script reads it (JSON, CSV: English whatever the language) and as a
// person reads it (the catalog's language).
struct Message {
  std::string english;
  std::string shown;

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

// pattern, a text of the catalog, with its %1 filled by inner, in each language.
inline Message Wrapped(std::string_view pattern, const Message& inner) {
  return {.english = Filled(pattern, {inner.english}), .shown = Filled(Tr(pattern), {inner.shown})};
}

}  // namespace tickwell
