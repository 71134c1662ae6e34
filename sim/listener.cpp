#include "sim/listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace tickwell::sim {
namespace {

uint16_t BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 0;
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

Listener Listen(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return {.error = EADDRNOTAVAIL};
  }
  Listener listener{.error = EADDRNOTAVAIL};
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    UniqueFd fd(::socket(candidate->ai_family,
                         candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                         candidate->ai_protocol));
    const int reuse = 1;
    // A restarted simulator can take its port again while old connections linger.
    if (fd && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) == 0 &&
        ::bind(fd.get(), candidate->ai_addr, candidate->ai_addrlen) == 0 &&
        ::listen(fd.get(), SOMAXCONN) == 0) {
      const uint16_t bound = BoundPort(fd.get());
      listener = {.fd = std::move(fd), .port = bound, .error = 0};
      break;
    }
    listener.error = errno;
  }
  ::freeaddrinfo(found);
  return listener;
}

}  // namespace tickwell::sim
