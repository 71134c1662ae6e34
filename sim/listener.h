#pragma once

#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace tickwell::sim {

struct Listener {
  UniqueFd fd{};  // non-blocking
  uint16_t port = 0;
  int error = 0;  // errno when fd is not open
};

// Listens on the first address of host that binds; port 0 takes a free port.
Listener Listen(const std::string& host, uint16_t port);

}  // namespace tickwell::sim
