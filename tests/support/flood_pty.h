#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace tickwell::test {

// A serial line that never falls quiet: a pty whose far end is kept full from before the first
// reader opens it until the end.
class FloodPty {
 public:
  FloodPty();
  ~FloodPty();
  const std::string& path() const { return path_; }

 private:
  void Fill();

  int master_ = -1;
  int slave_ = -1;  // held so that the master never sees the line hang up
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tickwell::test
