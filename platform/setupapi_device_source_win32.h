#pragma once

#include "platform/device_source.h"

namespace tickwell {

// The present devices of all setup classes through the device set-up interface, each with its
// description and friendly name where they can be read. It reports no changes: the device-change
// window message belongs to a window, which no Windows program of this build has.
class SetupApiDeviceSource final : public DeviceSource {
 public:
  std::optional<std::vector<DeviceRecord>> PresentDevices() override;
  void StartWatching(ChangeHandler) override {}
  void StopWatching() override {}
};

}  // namespace tickwell
