#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device_source.h"

namespace tickwell {

// A serial port offered for the USB gateway: the name shown and the device the link opens.
struct PortEntry {
  std::string friendly_name;
  std::string device;
};

inline constexpr size_t kMaxPorts = 256;

// Adds an entry when the name designates a COM port (DesignatedComPort), which it opens.
void AddPortFromFriendlyName(std::vector<PortEntry>& ports, const std::string& name);

// The ports among the present devices: a device that the system names by a path is an entry as
// it is, any other one only when its friendly name carries a COM number. Nothing when the last
// device visited had no readable description, when there is no device or no device set.
std::optional<std::vector<PortEntry>> ScanSerialPorts(DeviceSource& devices);

// The entry a refreshed list selects: the first whose name holds "USB"; else the last that
// opens the previously selected device; else the first.
int PortToSelect(const std::vector<PortEntry>& ports, const std::string& previous_device);

}  // namespace tickwell
