#pragma once

#include <mutex>
#include <thread>

#include "platform/device_source.h"
#include "platform/unique_fd.h"

namespace tickwell {

// Serial ports of a Linux system through libudev: tty devices with hardware behind them, each
// named "<description> (<device node>)" and opened by its device node, and a monitor that
// reports them coming and going.
class UdevDeviceSource final : public DeviceSource {
 public:
  UdevDeviceSource() = default;
  ~UdevDeviceSource() override;

  std::optional<std::vector<DeviceRecord>> PresentDevices() override;
  void StartWatching(ChangeHandler on_change) override;
  void StopWatching() override;

 private:
  void Watch(ChangeHandler on_change, int stop_fd);

  std::mutex mutex_;
  std::thread watcher_;
  UniqueFd stop_fd_;
};

}  // namespace tickwell
