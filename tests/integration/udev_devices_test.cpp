#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/udev_device_source.h"

namespace tickwell {
namespace {

// Whatever serial ports this machine has, each is named after its device node, which exists.
TEST(UdevDeviceSource, PortsAreNamedAfterTheirDeviceNodes) {
  UdevDeviceSource source;
  const std::optional<std::vector<DeviceRecord>> devices = source.PresentDevices();
  ASSERT_TRUE(devices);
  for (const DeviceRecord& device : *devices) {
    ASSERT_TRUE(device.description && device.friendly_name && device.device);
    const std::string& name = *device.friendly_name;
    const size_t open = name.rfind(" (/dev/");
    ASSERT_NE(open, std::string::npos) << name;
    ASSERT_EQ(name.back(), ')') << name;
    EXPECT_EQ(name.substr(0, open), *device.description);
    EXPECT_EQ(name.substr(open + 2, name.size() - open - 3), *device.device);
    struct stat node {};
    EXPECT_EQ(::stat(device.device->c_str(), &node), 0) << name;
  }
  // Watching starts and stops cleanly with or without a device manager to hear from.
  source.StartWatching([](const PortChange&) {});
  source.StopWatching();
}

}  // namespace
}  // namespace tickwell
