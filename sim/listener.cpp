/*
 * Opens a listening TCP socket: Listen resolves the host, and ListenOn tries one address after
 * another until one can be bound and listened on. BoundPort then asks the socket for its port.
 * Errors travel as numbers in the result, and a later failure replaces an earlier one.
 */
#include "sim/listener.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cerrno>
#include <utility>

namespace tickwell::sim {
namespace {

// Needed for port 0, where the system picks the port and only the bound socket knows it. The port
// is stored in network byte order, hence ntohs.
Result<uint16_t> BoundPort(NativeSocket fd) {
  // Large enough for an IPv4 or an IPv6 address; the family tells which one was filled in.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return Result<uint16_t>::Failure(LastSocketError());
  }
  if (address.ss_family == AF_INET6) {
    return Result<uint16_t>::Success(
        ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port));
  }
  return Result<uint16_t>::Success(ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port));
}

Result<Listener> ListenOn(const addrinfo& address) {
  UniqueSocket fd = OpenSocket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (!fd) {
    return Result<Listener>::Failure(LastSocketError());
  }
#ifndef _WIN32
  // A restarted simulator can take its port again while old connections linger. Windows allows
  // that anyway, and its SO_REUSEADDR would let another listener share the port.
  const int reuse = 1;
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
    return Result<Listener>::Failure(LastSocketError());
  }
#endif
  if (::bind(fd.get(), address.ai_addr, static_cast<socklen_t>(address.ai_addrlen)) != 0 ||
      ::listen(fd.get(), SOMAXCONN) != 0) {
    return Result<Listener>::Failure(LastSocketError());
  }
  const Result<uint16_t> bound = BoundPort(fd.get());
  if (!bound.ok()) {
    return Result<Listener>::Failure(bound.cause);
  }
  return Result<Listener>::Success({.fd = std::move(fd), .port = bound.value});
}

}  // namespace

Result<Listener> Listen(const std::string& host, uint16_t port) {
  addrinfo hints{};
  // Both IPv4 and IPv6 addresses are wanted.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    // getaddrinfo has error codes of its own that are not socket errors, so a fixed one stands for
    // them.
    return Result<Listener>::Failure(EADDRNOTAVAIL);
  }
  // Starts as a failure so that the loop runs; the loop ends at the first success.
  auto listener = Result<Listener>::Failure(EADDRNOTAVAIL);
  for (const addrinfo* candidate = found; candidate != nullptr && !listener.ok();
       candidate = candidate->ai_next) {
    listener = ListenOn(*candidate);
  }
  ::freeaddrinfo(found);
  return listener;
}

}  // namespace tickwell::sim
