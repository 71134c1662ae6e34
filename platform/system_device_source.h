#pragma once

#include <memory>

#include "platform/device_source.h"

namespace tickwell {

// The system's own source of present devices: udev on Linux, the device set-up interface on
// Windows.
std::unique_ptr<DeviceSource> SystemDeviceSource();

}  // namespace tickwell
