#pragma once

#include "platform/unique_fd.h"

namespace tickwell {

// A copy of fd, empty when the system refuses one. On POSIX the programs the process starts do
// not inherit it.
UniqueFd CopyDescriptor(int fd);

}  // namespace tickwell
