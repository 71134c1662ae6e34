/*
 * Derives the name from the target of the /proc/self/exe link; the result is empty when the link
 * cannot be read.
 */
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/program_name.h"

namespace tickwell {

std::string ProgramName() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return {};
  }
  std::string name(path, static_cast<size_t>(length));
  name.erase(0, name.rfind('/') + 1);
  // Only the last extension goes, and a leading dot is kept: "a.b.exe" gives "a.b", ".tool" stays
  // whole.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return name;
}

}  // namespace tickwell
