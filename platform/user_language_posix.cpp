#include <cstdlib>
#include <string_view>

#include "platform/user_language.h"

namespace tickwell {

bool UserReadsJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      const std::string_view locale(value);
      return locale == "ja" || locale.starts_with("ja_") || locale.starts_with("ja.");
    }
  }
  return false;
}

}  // namespace tickwell
