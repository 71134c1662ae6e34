#include <windows.h>

#include <string>

#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace tickwell {

// In UTF-8 as every text of the programs is: the system's words are in the user's language,
// which the ANSI code page may not hold.
std::string SystemErrorText(int cause) {
  wchar_t text[512] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(cause), 0, text, sizeof text / sizeof text[0], nullptr);
  std::wstring message(text, length);
  // The system's texts end in a full stop and a line break.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L'.' || message.back() == L'\u3002')) {
    message.pop_back();
  }
  if (message.empty()) {
    return "error " + std::to_string(cause);
  }
  return Utf8FromWide(message);
}

}  // namespace tickwell
