#include <winsock2.h>

#include "platform/socket_startup.h"

namespace tickwell {

// Version 1.1 is what the link's calls need; a library that grants another one is refused.
bool StartSocketLibrary() {
  WSADATA granted{};
  if (::WSAStartup(MAKEWORD(1, 1), &granted) != 0) {
    return false;
  }
  if (granted.wVersion != MAKEWORD(1, 1)) {
    ::WSACleanup();
    return false;
  }
  return true;
}

}  // namespace tickwell
