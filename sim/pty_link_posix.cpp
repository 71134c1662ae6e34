#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sim/pty_link.h"

namespace tickwell::sim {

PtyLink::~PtyLink() {
  if (!link_.empty()) {
    ::unlink(link_.c_str());
  }
}

int PtyLink::Make(const std::string& link, const std::string& target) {
  struct stat existing {};
  if (::lstat(link.c_str(), &existing) == 0) {
    if (!S_ISLNK(existing.st_mode)) {
      return EEXIST;
    }
    // Left by an earlier run that did not end cleanly.
    if (::unlink(link.c_str()) != 0) {
      return errno;
    }
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    return errno;
  }
  link_ = link;
  return 0;
}

}  // namespace tickwell::sim
