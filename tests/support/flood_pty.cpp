/*
 * Keeps a pty full of bytes: the constructor fills it until a write fails, then a thread tops it
 * up whenever the master can take more.
 */
#include "tests/support/flood_pty.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace tickwell::test {
namespace {

const std::string kBytes(256, 'x');

}  // namespace

FloodPty::FloodPty() {
  Result<sim::Pty> opened = sim::OpenPty();
  if (!opened.ok()) {
    throw std::runtime_error(std::string("flood pty: cannot open: ") + std::strerror(opened.cause));
  }
  // The fill below ends at the first write that takes nothing, so the master has to be
  // non-blocking.
  pty_ = std::move(opened.value);
  // Full before anybody reads, and kept full.
  while (::write(pty_.master.get(), kBytes.data(), kBytes.size()) > 0) {
  }
  thread_ = std::thread(&FloodPty::Fill, this);
}

FloodPty::~FloodPty() {
  // Set before the join, which waits for Fill to see it.
  stop_ = true;
  thread_.join();
}

void FloodPty::Fill() {
  while (!stop_) {
    pollfd pfd{.fd = pty_.master.get(), .events = POLLOUT, .revents = 0};
    if (::poll(&pfd, 1, 10) > 0) {
      (void)::write(pty_.master.get(), kBytes.data(), kBytes.size());
    }
  }
}

}  // namespace tickwell::test
