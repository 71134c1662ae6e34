#include "bench/flood_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

namespace tickwell::bench {

FloodServer::FloodServer() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (!listener_ || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_.get(), 1) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
}

FloodServer::~FloodServer() {
  if (sender_.joinable()) {
    sender_.join();
  }
}

void FloodServer::Send(std::string bytes) {
  sender_ = std::thread([this, bytes = std::move(bytes)] {
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    for (size_t sent = 0; client && sent < bytes.size();) {
      const ssize_t n = ::send(client.get(), bytes.data() + sent, bytes.size() - sent, 0);
      if (n < 0 && errno != EINTR) {
        return;
      }
      sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
  });
}

}  // namespace tickwell::bench
