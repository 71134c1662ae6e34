#include <windows.h>

#include <string>

#include "platform/system_error_text.h"

namespace tickwell {

std::string SystemErrorText(int cause) {
  char text[256] = {};
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(cause), 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // The system's texts end in a full stop and a line break.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) {
    message = "error ";
    message.append(std::to_string(cause));
  }
  return message;
}

}  // namespace tickwell
