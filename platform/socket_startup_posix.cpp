#include "platform/socket_startup.h"

namespace tickwell {

// POSIX sockets need no start-up.
bool StartSocketLibrary() {
  return true;
}

}  // namespace tickwell
