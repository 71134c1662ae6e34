/*
 * Duplicates a C runtime descriptor; when that fails, _dup's -1 goes straight into the UniqueFd.
 */
#include <io.h>

#include "platform/descriptor_copy.h"

namespace tickwell {

UniqueFd CopyDescriptor(int fd) {
  return UniqueFd(::_dup(fd));
}

}  // namespace tickwell
