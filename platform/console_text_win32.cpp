#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/console_text.h"
#include "platform/wide_text_win32.h"

namespace tickwell {

int WriteText(std::FILE* stream, std::string_view text) {
  errno = 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
    return written ? 0 : errno != 0 ? errno : EIO;
  }
  // What the C library holds goes first, so that the console shows the text in order.
  std::fflush(stream);
  const std::wstring wide = WideFromUtf8(text);
  const wchar_t* next = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(left < 4096 ? left : 4096);
    if (!::WriteConsoleW(handle, next, chunk, &put, nullptr) || put == 0) {
      return EIO;
    }
    next += put;
    left -= put;
  }
  return 0;
}

}  // namespace tickwell
