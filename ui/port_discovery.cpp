/*
 * Builds the list of serial ports from the devices that are present and picks the entry to select.
 * A device with a path of its own is taken as it is; otherwise the COM number in its friendly name
 * makes the path.
 */
#include "ui/port_discovery.h"

#include <algorithm>
#include <limits>

#include "ui/text_rules.h"

namespace tickwell {
namespace {

// The text between opening and the next ")" after it, when the name holds both.
bool Designation(const std::string& name, const std::string& opening, std::string& inside) {
  const size_t start = name.find(opening);
  if (start == std::string::npos) {
    return false;
  }
  const size_t from = start + opening.size();
  const size_t close = name.find(')', from);
  if (close == std::string::npos) {
    return false;
  }
  // Only the first opening counts: "A (COMX) (COM3)" gives "X", and the later COM3 is not tried.
  inside = name.substr(from, close - from);
  return true;
}

// Saturates, so that an absurd number names no port rather than wrapping round to a real one.
int ComNumber(const std::string& digits) {
  return static_cast<int>(
      std::min<uint64_t>(LeadingDecimalValue(digits), std::numeric_limits<int>::max()));
}

}  // namespace

void AddPortFromFriendlyName(std::vector<PortEntry>& ports, const std::string& name) {
  if (ports.size() >= kMaxPorts) {
    return;
  }
  std::string inside;
  // An empty designation passes, so "(COM)" becomes COM0. Only the first character must be a
  // digit, since ComNumber stops at the first one that is not.
  if (Designation(name, "(COM", inside) &&
      (inside.empty() || (inside[0] >= '0' && inside[0] <= '9'))) {
    ports.push_back({name, "\\\\.\\COM" + std::to_string(ComNumber(inside))});
  }
}

std::optional<std::vector<PortEntry>> ScanSerialPorts(DeviceSource& devices) {
  const std::optional<std::vector<DeviceRecord>> present = devices.PresentDevices();
  if (!present) {
    return std::nullopt;
  }
  std::vector<PortEntry> ports;
  bool result = false;
  for (const DeviceRecord& device : *present) {
    // Only whether the description could be read counts.
    result = device.description.has_value();
    if (!result || !device.friendly_name) {
      continue;
    }
    // At kMaxPorts further paths are dropped, but the loop goes on because the last device still
    // decides the result.
    if (device.device && ports.size() < kMaxPorts) {
      ports.push_back({*device.friendly_name, *device.device});
    } else if (!device.device) {
      AddPortFromFriendlyName(ports, *device.friendly_name);
    }
  }
  // No device at all also leaves result false, and entries already gathered are discarded.
  if (!result) {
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
  // Index 0 is returned for an empty list too, so the caller checks for that first.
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
