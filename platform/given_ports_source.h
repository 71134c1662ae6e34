#pragma once

#include <vector>

#include "platform/device_source.h"

namespace tickwell {

// The system's devices followed by serial ports the user named, such as a simulator's pty that
// the system does not list as a port. Changes are the system source's.
class GivenPortsSource final : public DeviceSource {
 public:
  GivenPortsSource(DeviceSource& system, std::vector<DeviceRecord> given);

  // The given ports are listed even when the system's devices cannot be obtained.
  std::optional<std::vector<DeviceRecord>> PresentDevices() override;
  void StartWatching(ChangeHandler on_change) override;
  void StopWatching() override;

 private:
  DeviceSource& system_;
  const std::vector<DeviceRecord> given_;
};

}  // namespace tickwell
