#include "platform/setupdi_device_source_win32.h"

#include <windows.h>
// The device set-up interface and the device-change events build on <windows.h>; the COM port
// interface's GUID is defined here, not only declared.
#include <dbt.h>
#include <initguid.h>
#include <setupapi.h>
#include <winioctl.h>

#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_device_source.h"
#include "platform/wide_text_win32.h"

namespace tickwell {
namespace {

// One text property of a device; nothing when the device has none or it cannot be read.
std::optional<std::string> TextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  DWORD size = 0;
  ::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, nullptr, 0, &size);
  if (size == 0) {
    return std::nullopt;
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                           reinterpret_cast<BYTE*>(text.data()), size, nullptr)) {
    return std::nullopt;
  }
  text.resize(text.find(L'\0'));
  return Utf8FromWide(text);
}

// A text of at most the bytes from the start of text that a message's size leaves, to its end.
std::wstring Bounded(const wchar_t* text, size_t bytes) {
  return std::wstring(text, wcsnlen(text, bytes / sizeof(wchar_t)));
}

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) {
    c = static_cast<wchar_t>(std::towupper(c));
  }
  return text;
}

// The port name ("COM3") that a port driver leaves in the device's own key.
std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
  const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) {
    return {};
  }
  wchar_t name[64] = {};
  DWORD size = sizeof name - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS read =
      ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  ::RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? Bounded(name, size) : std::wstring();
}

// Every COM port interface the system has registered, present or not, by its path in upper case
// (a notification's path may differ from the set-up interface's in case), with its port's name.
std::map<std::wstring, std::wstring> ComPortInterfaces() {
  std::map<std::wstring, std::wstring> ports;
  const HDEVINFO set =
      ::SetupDiGetClassDevsW(&GUID_DEVINTERFACE_COMPORT, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    return ports;
  }
  SP_DEVICE_INTERFACE_DATA port_interface{};
  port_interface.cbSize = sizeof port_interface;
  for (DWORD index = 0; ::SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_COMPORT,
                                                      index, &port_interface);
       ++index) {
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &port_interface, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
      continue;
    }
    std::vector<std::byte> buffer(size);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof *detail;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (::SetupDiGetDeviceInterfaceDetailW(set, &port_interface, detail, size, nullptr, &device)) {
      const size_t path_bytes = size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
      ports[Upper(Bounded(detail->DevicePath, path_bytes))] = PortName(set, device);
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return ports;
}

// What a device-change message tells of a port: its event and its name, if it names one.
struct PortMessage {
  bool port = false;            // false: the message is not of a port
  std::wstring name;            // "COM3"
  std::wstring interface_path;  // for the COM port interface's notification
};

PortMessage ReadPortMessage(const DEV_BROADCAST_HDR& header) {
  if (header.dbch_devicetype == DBT_DEVTYP_PORT) {
    // The dialog's window is a Unicode one, so the port's name comes in UTF-16.
    const auto& port = reinterpret_cast<const DEV_BROADCAST_PORT_W&>(header);
    const size_t offset = offsetof(DEV_BROADCAST_PORT_W, dbcp_name);
    return {
        true,
        port.dbcp_size > offset ? Bounded(port.dbcp_name, port.dbcp_size - offset) : std::wstring(),
        {}};
  }
  const auto& port_interface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W&>(header);
  const size_t offset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  if (header.dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE || header.dbch_size <= offset ||
      !::IsEqualGUID(port_interface.dbcc_classguid, GUID_DEVINTERFACE_COMPORT)) {
    return {};
  }
  return {true, {}, Bounded(port_interface.dbcc_name, port_interface.dbcc_size - offset)};
}

}  // namespace

SetupDiDeviceSource::~SetupDiDeviceSource() {
  StopWatching();
}

std::optional<std::vector<DeviceRecord>> SetupDiDeviceSource::PresentDevices() {
  const HDEVINFO set =
      ::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::vector<DeviceRecord> devices;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    // Windows names a port by the "(COMn)" in its friendly name, so there is no device path.
    devices.push_back({TextProperty(set, device, SPDRP_DEVICEDESC),
                       TextProperty(set, device, SPDRP_FRIENDLYNAME)});
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return devices;
}

void SetupDiDeviceSource::SetWindow(void* window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

void SetupDiDeviceSource::StartWatching(ChangeHandler on_change) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(on_change);
  if (window_ == nullptr || notification_ != nullptr) {
    return;
  }
  interface_ports_ = ComPortInterfaces();
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
  // Without it, the ports whose drivers broadcast are still told.
  notification_ = ::RegisterDeviceNotificationW(static_cast<HWND>(window_), &filter,
                                                DEVICE_NOTIFY_WINDOW_HANDLE);
}

void SetupDiDeviceSource::StopWatching() {
  std::lock_guard lock(mutex_);
  on_change_ = nullptr;
  if (notification_ != nullptr) {
    ::UnregisterDeviceNotification(notification_);
    notification_ = nullptr;
  }
}

std::wstring SetupDiDeviceSource::InterfacePort(const std::wstring& path, bool removed) {
  const std::wstring key = Upper(path);
  // An arrival is read anew; a removed device's port may be readable no more, so it is taken
  // from what was read before, where known.
  auto found = interface_ports_.find(key);
  if (!removed || found == interface_ports_.end()) {
    interface_ports_ = ComPortInterfaces();
    found = interface_ports_.find(key);
  }
  return found == interface_ports_.end() ? std::wstring() : found->second;
}

void SetupDiDeviceSource::OnDeviceChange(uintptr_t event, intptr_t data) {
  if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || data == 0) {
    return;
  }
  const PortMessage message = ReadPortMessage(*reinterpret_cast<const DEV_BROADCAST_HDR*>(data));
  if (!message.port) {
    return;
  }
  const bool removal = event == DBT_DEVICEREMOVECOMPLETE;
  std::lock_guard lock(mutex_);
  const std::wstring name = message.interface_path.empty()
                                ? message.name
                                : InterfacePort(message.interface_path, removal);
  if (!fold_.IsNews(removal ? PortChangeFold::Event::kRemoval : PortChangeFold::Event::kArrival,
                    Utf8FromWide(name))) {
    return;
  }
  PortChange change;
  if (removal) {
    // The system opens the port "COM3" as \\.\COM3.
    if (!name.empty()) {
      change.removed_device = "\\\\.\\" + Utf8FromWide(name);
    }
    change.removal_cause = ERROR_DEVICE_REMOVED;
  }
  if (on_change_) {
    on_change_(change);
  }
}

std::unique_ptr<DeviceSource> SystemDeviceSource() {
  return std::make_unique<SetupDiDeviceSource>();
}

}  // namespace tickwell
