#include "bench/flood_server.h"

#include <vector>

#include "sim/listener.h"

namespace tickwell::bench {
namespace {

// Longer than any flood takes; a client that never comes or stops reading ends the sender.
constexpr int kPeerWaitMs = 60 * 1000;

// The simulator's sockets, which are non-blocking: true once socket is ready for what is asked.
bool WaitFor(sim::NativeSocket socket, bool write) {
  std::vector<sim::PollEntry> entries{{.socket = socket, .want_read = !write, .want_write = write}};
  sim::Poll(entries, kPeerWaitMs);
  return write ? entries[0].writable : entries[0].readable;
}

}  // namespace

// The simulator's socket calls are each system's (socket_posix, socket_win32).
FloodServer::FloodServer() {
  Result<sim::Listener> listening = sim::Listen("127.0.0.1", 0);
  if (listening.ok()) {
    listener_ = std::move(listening.value.fd);
    port_ = listening.value.port;
  }
}

FloodServer::~FloodServer() {
  if (sender_.joinable()) {
    sender_.join();
  }
}

void FloodServer::Send(std::string bytes) {
  sender_ = std::thread([this, bytes = std::move(bytes)] {
    if (!WaitFor(listener_.get(), false)) {
      return;
    }
    const sim::UniqueSocket client = sim::Accept(listener_.get()).socket;
    for (size_t sent = 0; client && sent < bytes.size();) {
      const long n = sim::WriteSome(client.get(), true, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (n == 0 || !sim::WouldBlock(sim::LastSocketError()) ||
                 !WaitFor(client.get(), true)) {
        return;
      }
    }
  });
}

}  // namespace tickwell::bench
