#include <windows.h>

#include "platform/user_language.h"

namespace tickwell {

bool UserReadsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

}  // namespace tickwell
