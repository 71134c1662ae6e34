/*
 * Fetches the running module's full path, cuts it to the bare name while still UTF-16, and
 * converts it to UTF-8 last.
 */
#include <windows.h>

#include <string>

#include "platform/program_name.h"
#include "platform/wide_text_win32.h"

namespace tickwell {

std::string ProgramName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    // A path cut short returns the whole buffer size, so only a smaller length proves that it
    // fitted: 260 of 260 means another try with 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: a longer buffer
  }
  path.erase(0, path.find_last_of(L"\\/") + 1);
  if (const size_t dot = path.rfind(L'.'); dot != std::wstring::npos && dot > 0) {
    path.erase(dot);
  }
  return Utf8FromWide(path);
}

}  // namespace tickwell
