#include <windows.h>

#include <string>
#include <vector>

#include "platform/version_info.h"

namespace tickwell {
namespace {

// The fixed part of the program file's version block, when it has one.
bool ReadVersionResource(VersionNumbers& numbers) {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) {
    return false;
  }
  path.resize(length);
  DWORD unused = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) {
    return false;
  }
  std::vector<char> block(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
      !::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size) ||
      fixed_size < sizeof *fixed) {
    return false;
  }
  numbers = {HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)};
  return true;
}

}  // namespace

// The version block of the program file; a program built without one, such as a test, has the
// project's version stamped in by the build.
VersionNumbers ReadProgramVersion() {
  VersionNumbers numbers{TICKWELL_VERSION_MAJOR, TICKWELL_VERSION_MINOR, TICKWELL_VERSION_BUILD,
                         TICKWELL_VERSION_REVISION};
  ReadVersionResource(numbers);
  return numbers;
}

}  // namespace tickwell
