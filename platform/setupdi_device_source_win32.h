#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/device_source.h"
#include "platform/port_change_fold.h"

namespace tickwell {

// The devices of a Windows system through the device set-up interface: every present device of
// every set-up class with its description and friendly name. Ports that come and go are told by
// the system's device-change message to a top-level window: the broadcast for ports, which not
// every driver makes, and, while watching with a window given, the notification for the COM port
// interface, registered for that window. Its owner hands each message to OnDeviceChange, and the
// handler is called on that window's thread, once for each arrival or removal.
class SetupDiDeviceSource final : public DeviceSource {
 public:
  ~SetupDiDeviceSource() override;

  std::optional<std::vector<DeviceRecord>> PresentDevices() override;
  // With a window given, also registers it for the COM port interface's notifications, until
  // StopWatching.
  void StartWatching(ChangeHandler on_change) override;
  void StopWatching() override;

  // The window that receives the device-change messages, before StartWatching; nullptr: none.
  void SetWindow(void* window);
  // The device-change message's event and data: the arrival or the removal of a port is a change,
  // and a removal names the port's device.
  void OnDeviceChange(uintptr_t event, intptr_t data);

 private:
  // The port ("COM3") of a COM port interface, by its path; empty when it is not known.
  std::wstring InterfacePort(const std::wstring& path, bool removed);

  std::mutex mutex_;
  ChangeHandler on_change_;
  void* window_ = nullptr;
  void* notification_ = nullptr;  // the interface's registration while watching
  PortChangeFold fold_;
  // The ports of the COM port interfaces by path in upper case, as last read: a removed device's
  // may be read no more.
  std::map<std::wstring, std::wstring> interface_ports_;
};

}  // namespace tickwell
