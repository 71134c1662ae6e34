#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>

namespace tickwell {

// A language's messages, read from the bytes of a gettext .mo file that outlive it (the
// program's own, compiled in): each English text and its translation.
class Catalog {
 public:
  // None when the bytes are not a whole .mo file.
  static std::optional<Catalog> FromMo(std::string_view bytes);

  // The translation of english, or none.
  std::optional<std::string_view> Find(std::string_view english) const;
  const std::unordered_map<std::string_view, std::string_view>& entries() const { return entries_; }

 private:
  std::unordered_map<std::string_view, std::string_view> entries_;
};

}  // namespace tickwell
