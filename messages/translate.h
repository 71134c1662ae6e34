#pragma once

// The messages a person reads, in the language of the catalog in use, English without one.
// The English text is the key; the sources' Tr("...") calls are what the catalog's template
// is extracted from.
#include <initializer_list>
#include <string>
#include <string_view>

#include "messages/catalog.h"

namespace tickwell {

// Set once, before the threads that write messages start; nullptr for English.
void UseCatalog(const Catalog* catalog);

std::string Tr(std::string_view english);

// Marks a text for the catalog where it is named before it is translated.
consteval const char* Marked(const char* english) {
  return english;
}

// While one lives, Tr on its thread gives the English text.
class EnglishOnly {
 public:
  EnglishOnly();
  ~EnglishOnly();
  EnglishOnly(const EnglishOnly&) = delete;
  EnglishOnly& operator=(const EnglishOnly&) = delete;

 private:
  bool before_;
};

// text with %1, %2 ... replaced by values in that order, so that a translation can place
// them where its language needs them.
std::string Filled(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tickwell
