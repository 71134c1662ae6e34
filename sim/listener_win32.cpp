#include <winsock2.h>
#include <ws2tcpip.h>

#include "sim/listener.h"

namespace tickwell::sim {
namespace {

// Windows lets a restarted simulator take its port again anyway, and its SO_REUSEADDR would let
// another listener share the port.
int AllowPortReuse(NativeSocket) {
  return 0;
}

}  // namespace
}  // namespace tickwell::sim

#include "sim/listener.inc"
