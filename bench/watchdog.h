// Ends the process when a step runs far past its limit: a hung exchange cannot be joined, and a
// soak that waits for it would never report.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tickwell {

class Watchdog {
 public:
  static constexpr int kHungExitStatus = 3;

  Watchdog();
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // One step at a time: what is running and how long it may take.
  void Arm(std::string what, std::chrono::milliseconds limit);
  void Disarm();

 private:
  using Clock = std::chrono::steady_clock;

  void Watch();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string what_;
  std::chrono::milliseconds limit_{0};
  std::optional<Clock::time_point> deadline_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tickwell
