#pragma once

#include <cstdint>
#include <mutex>

#include "platform/device_source.h"

namespace tickwell {

// The devices of a Windows system through the device set-up interface: every present device of
// every set-up class with its description and friendly name. Ports that come and go are told by
// the system's device-change message, which a top-level window receives: its owner hands each
// one to OnDeviceChange, and the handler is called on that window's thread.
class SetupDiDeviceSource final : public DeviceSource {
 public:
  std::optional<std::vector<DeviceRecord>> PresentDevices() override;
  void StartWatching(ChangeHandler on_change) override;
  void StopWatching() override;

  // The device-change message's event and data: the arrival or the removal of a port is a change,
  // and a removal names the port's device.
  void OnDeviceChange(uintptr_t event, intptr_t data);

 private:
  std::mutex mutex_;
  ChangeHandler on_change_;
};

}  // namespace tickwell
