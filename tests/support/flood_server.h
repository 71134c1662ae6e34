#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace tickwell::test {

// A TCP peer on loopback that never lets the line fall quiet: it writes without pause.
class FloodServer {
 public:
  FloodServer();
  ~FloodServer();
  uint16_t port() const { return port_; }

 private:
  void Serve();

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tickwell::test
