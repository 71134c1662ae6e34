/*
 * Duplicates the descriptor and sets close-on-exec in one step, leaving no gap for a concurrent
 * fork.
 */
#include <fcntl.h>

#include "platform/descriptor_copy.h"

namespace tickwell {

UniqueFd CopyDescriptor(int fd) {
  return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

}  // namespace tickwell
