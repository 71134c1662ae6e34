#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tickwell {

// Device-change events and the header every event's data starts with, as the system sends them.
inline constexpr unsigned kDeviceArrival = 0x8000;
inline constexpr unsigned kDeviceRemoveComplete = 0x8004;
inline constexpr uint32_t kDeviceTypePort = 3;

struct DeviceBroadcastHeader {
  uint32_t size;
  uint32_t device_type;
  uint32_t reserved;
};

// One present device: its description and friendly name, each absent when it cannot be read.
struct DeviceRecord {
  std::optional<std::string> description;
  std::optional<std::string> friendly_name;
};

// The devices of the system, and word of serial ports that arrive or leave.
class DeviceSource {
 public:
  using ChangeHandler = std::function<void(unsigned event, const DeviceBroadcastHeader& header)>;

  virtual ~DeviceSource() = default;
  // Every present device in enumeration order; false when the set cannot be obtained.
  virtual bool PresentDevices(std::vector<DeviceRecord>& devices) = 0;
  // Calls on_change, from a thread of the source's own, until StopWatching has returned.
  virtual void StartWatching(ChangeHandler on_change) = 0;
  virtual void StopWatching() = 0;
};

}  // namespace tickwell
