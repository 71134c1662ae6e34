#include "messages/translate.h"

#include <atomic>

namespace tickwell {
namespace {

std::atomic<const Catalog*> catalog_in_use{nullptr};
thread_local bool english_only = false;

}  // namespace

void UseCatalog(const Catalog* catalog) {
  catalog_in_use.store(catalog);
}

std::string Tr(std::string_view english) {
  const Catalog* catalog = catalog_in_use.load();
  if (catalog != nullptr && !english_only) {
    if (const std::optional<std::string_view> translated = catalog->Find(english)) {
      return std::string(*translated);
    }
  }
  return std::string(english);
}

EnglishOnly::EnglishOnly() : before_(english_only) {
  english_only = true;
}

EnglishOnly::~EnglishOnly() {
  english_only = before_;
}

std::string Filled(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  for (size_t k = 0; k < text.size(); ++k) {
    const char next = k + 1 < text.size() ? text[k + 1] : '\0';
    const auto index = static_cast<size_t>(next - '1');
    if (text[k] == '%' && next >= '1' && next <= '9' && index < values.size()) {
      filled.append(values.begin()[index]);
      ++k;
    } else {
      filled.push_back(text[k]);
    }
  }
  return filled;
}

}  // namespace tickwell
