#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "sim/pty.h"

namespace tickwell::test {

// A serial line that never falls quiet: a pty whose far end is kept full from before the first
// reader opens it until the end.
class FloodPty {
 public:
  FloodPty();
  ~FloodPty();
  const std::string& path() const { return pty_.path; }

 private:
  void Fill();

  sim::Pty pty_;  // its slave held, so that the master never sees the line hang up
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tickwell::test
