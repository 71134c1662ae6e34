#pragma once

#include <mutex>
#include <vector>

#include "platform/device_source.h"

namespace tickwell::test {

// A device source whose devices the test sets, and whose changes the test sends.
class FakeDevices final : public DeviceSource {
 public:
  void Set(std::vector<DeviceRecord> devices, bool available = true) {
    std::lock_guard lock(mutex_);
    devices_ = std::move(devices);
    available_ = available;
  }

  // As the watcher thread would, from the calling thread.
  void Change(const PortChange& change = {}) {
    std::lock_guard lock(mutex_);
    if (on_change_) {
      on_change_(change);
    }
  }

  bool watching() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(on_change_);
  }

  std::optional<std::vector<DeviceRecord>> PresentDevices() override {
    std::lock_guard lock(mutex_);
    if (!available_) {
      return std::nullopt;
    }
    return devices_;
  }
  void StartWatching(ChangeHandler on_change) override {
    std::lock_guard lock(mutex_);
    on_change_ = std::move(on_change);
  }
  void StopWatching() override {
    std::lock_guard lock(mutex_);
    on_change_ = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<DeviceRecord> devices_;
  bool available_ = true;
  ChangeHandler on_change_;
};

// A present serial port known by the COM number in its name, as Windows lists one.
inline DeviceRecord Port(const std::string& friendly_name) {
  return {"Serial port", friendly_name};
}

// A present serial port that the system names by its device path, as Linux lists one.
inline DeviceRecord DevicePort(const std::string& description, const std::string& device) {
  return PathNamedPort(description, device);
}

}  // namespace tickwell::test
