#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "sim/listener.h"

namespace tickwell::sim {
namespace {

// A restarted simulator can take its port again while old connections linger.
int AllowPortReuse(NativeSocket fd) {
  const int reuse = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
    return LastSocketError();
  }
  return 0;
}

}  // namespace
}  // namespace tickwell::sim

#include "sim/listener.inc"
