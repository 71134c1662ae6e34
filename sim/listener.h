#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace tickwell::sim {

struct Listener {
  UniqueFd fd{};  // non-blocking
  uint16_t port = 0;
};

// Listens on the first address of host that binds; port 0 takes a free port. The cause is the
// errno of the last address tried.
Result<Listener> Listen(const std::string& host, uint16_t port);

}  // namespace tickwell::sim
