// A loopback TCP peer that sends one burst of bytes to the first client, when told to.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "sim/socket.h"

namespace tickwell::bench {

class FloodServer {
 public:
  // Listens on 127.0.0.1 at a free port; port() is 0 when that failed.
  FloodServer();
  ~FloodServer();
  FloodServer(const FloodServer&) = delete;
  FloodServer& operator=(const FloodServer&) = delete;

  uint16_t port() const { return port_; }
  // Accepts the waiting client and sends it bytes on a thread of its own.
  void Send(std::string bytes);

 private:
  sim::UniqueSocket listener_;
  uint16_t port_ = 0;
  std::thread sender_;
};

}  // namespace tickwell::bench
