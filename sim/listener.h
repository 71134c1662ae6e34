#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"
#include "sim/socket.h"

namespace tickwell::sim {

struct Listener {
  UniqueSocket fd{};  // non-blocking
  uint16_t port = 0;
};

// Listens on the first address of host that binds; port 0 takes a free port. The cause is the
// socket error of the last address tried.
Result<Listener> Listen(const std::string& host, uint16_t port);

}  // namespace tickwell::sim
