/*
 * Closes Winsock sockets and checks at compile time that the header's socket type and empty value
 * match Winsock's.
 */
#include "platform/unique_socket_win32.h"

#include <winsock2.h>

#include <type_traits>

namespace tickwell {

static_assert(std::is_same_v<NativeSocket, SOCKET>);
static_assert(kInvalidSocket == INVALID_SOCKET);

void CloseNativeSocket(NativeSocket socket) {
  ::closesocket(socket);
}

}  // namespace tickwell
