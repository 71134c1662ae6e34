#pragma once

#include "tests/support/system.h"
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <stdexcept>

#include "sim/socket.h"

namespace tickwell::test {

// Binds listener to a free loopback port and listens with backlog: the address, whose port is 0
// when that failed.
inline sockaddr_in ListenOnLoopback(sim::NativeSocket listener, int backlog) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, backlog) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    address.sin_port = 0;
  }
  return address;
}

// A loopback port that takes no connection and refuses none: its listener's queue is full, so
// the kernel drops every new attempt unanswered, and a connect waits its whole limit.
class FullListener {
 public:
  FullListener() {
    const sockaddr_in address = ListenOnLoopback(listener_.get(), 0);
    if (address.sin_port == 0 ||
        ::connect(queued_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0) {
      throw std::runtime_error("full listener: cannot set up");
    }
    port_ = ntohs(address.sin_port);
  }
  uint16_t port() const { return port_; }

 private:
  sim::UniqueSocket listener_{::socket(AF_INET, SOCK_STREAM, 0)};
  sim::UniqueSocket queued_{::socket(AF_INET, SOCK_STREAM, 0)};  // the one the queue holds
  uint16_t port_ = 0;
};

}  // namespace tickwell::test
