#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tickwell {

// One present device: its description and friendly name, each absent when it cannot be read,
// and the serial device the link opens where the system names it by a path. Without one, the
// port is known only by the "(COMn)" in its friendly name.
struct DeviceRecord {
  std::optional<std::string> description;
  std::optional<std::string> friendly_name;
  std::optional<std::string> device = std::nullopt;
};

// What a serial port is called when nothing better is known of it.
inline constexpr char kSerialPortDescription[] = "Serial port";

// A serial port that the system names by its device path, as Linux does:
// "<description> (<device>)".
inline DeviceRecord PathNamedPort(const std::string& description, const std::string& device) {
  return {description, description + " (" + device + ")", device};
}

// Word that serial ports have arrived or left. For a port that left, where the system names it:
// the device the link opens for it ("/dev/ttyUSB0", "\\.\COM3"), and the system's code for a
// removed device, which a link on that port is lost with.
struct PortChange {
  std::string removed_device;  // empty for an arrival, or when the system does not tell
  int removal_cause = 0;
};

// The devices of the system, and word of serial ports that arrive or leave.
class DeviceSource {
 public:
  using ChangeHandler = std::function<void(const PortChange& change)>;

  virtual ~DeviceSource() = default;
  // Every present device in enumeration order; nothing when the set cannot be obtained.
  virtual std::optional<std::vector<DeviceRecord>> PresentDevices() = 0;
  // Calls on_change, from a thread of the source's own, until StopWatching has returned.
  virtual void StartWatching(ChangeHandler on_change) = 0;
  virtual void StopWatching() = 0;
};

}  // namespace tickwell
