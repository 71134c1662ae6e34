/*
 * Floods one TCP client at a time from a background thread. The constructor binds, listens and
 * learns the port before the thread starts, so port() is valid once the object exists. Serve then
 * alternates between waiting for a client and writing to it, and the polls of 10 ms let it notice
 * stop_ soon.
 */
#include "tests/support/flood_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace tickwell::test {

FloodServer::FloodServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left 0, so the system picks a free one and getsockname writes it back into
  // address.
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 4) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("flood server: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread(&FloodServer::Serve, this);
}

FloodServer::~FloodServer() {
  stop_ = true;
  thread_.join();
  ::close(listener_);
}

void FloodServer::Serve() {
  const std::string bytes(256, 'x');
  int client = -1;
  while (!stop_) {
    if (client < 0) {
      pollfd pfd{.fd = listener_, .events = POLLIN, .revents = 0};
      if (::poll(&pfd, 1, 10) > 0) {
        client = ::accept(listener_, nullptr, nullptr);
      }
      continue;
    }
    pollfd pfd{.fd = client, .events = POLLOUT, .revents = 0};
    // A full send buffer gives EAGAIN and keeps the client. Another error drops it, and the next
    // round accepts a new one. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE
    // that would end the process.
    if (::poll(&pfd, 1, 10) > 0 &&
        ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno != EAGAIN) {
      ::close(client);
      client = -1;
    }
  }
  if (client >= 0) {
    ::close(client);
  }
}

}  // namespace tickwell::test
