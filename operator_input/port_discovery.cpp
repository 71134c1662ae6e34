#include "operator_input/port_discovery.h"

#include <utility>

#include "operator_input/com_port.h"

namespace tickwell {

void AddPortFromFriendlyName(std::vector<PortEntry>& ports, const std::string& name) {
  if (ports.size() >= kMaxPorts) {
    return;
  }
  if (std::optional<std::string> device = DesignatedComPort(name)) {
    ports.push_back({name, std::move(*device)});
  }
}

std::optional<std::vector<PortEntry>> ScanSerialPorts(DeviceSource& devices) {
  const std::optional<std::vector<DeviceRecord>> present = devices.PresentDevices();
  if (!present) {
    return std::nullopt;
  }
  std::vector<PortEntry> ports;
  // The scan stands or falls with the last device: whether its description could be read.
  bool last_description_read = false;
  for (const DeviceRecord& device : *present) {
    last_description_read = device.description.has_value();
    if (!last_description_read || !device.friendly_name) {
      continue;
    }
    if (device.device && ports.size() < kMaxPorts) {
      ports.push_back({*device.friendly_name, *device.device});
    } else if (!device.device) {
      AddPortFromFriendlyName(ports, *device.friendly_name);
    }
  }
  if (!last_description_read) {
    return std::nullopt;
  }
  return ports;
}

int PortToSelect(const std::vector<PortEntry>& ports, const std::string& previous_device) {
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i].friendly_name.find("USB") != std::string::npos) {
      return static_cast<int>(i);
    }
  }
  int selected = 0;
  if (!previous_device.empty()) {
    for (size_t i = 0; i < ports.size(); ++i) {
      if (ports[i].device == previous_device) {
        selected = static_cast<int>(i);
      }
    }
  }
  return selected;
}

}  // namespace tickwell
