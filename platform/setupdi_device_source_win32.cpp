#include "platform/setupdi_device_source_win32.h"

#include <windows.h>
// The device set-up interface and the device-change events build on <windows.h>.
#include <dbt.h>
#include <setupapi.h>

#include <cstddef>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>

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

}  // namespace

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

void SetupDiDeviceSource::StartWatching(ChangeHandler on_change) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(on_change);
}

void SetupDiDeviceSource::StopWatching() {
  std::lock_guard lock(mutex_);
  on_change_ = nullptr;
}

void SetupDiDeviceSource::OnDeviceChange(uintptr_t event, intptr_t data) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) {
    return;
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_PORT) {
    return;
  }
  PortChange change;
  if (event == DBT_DEVICEREMOVECOMPLETE) {
    // The dialog's window is a Unicode one, so the port's name ("COM3") comes in UTF-16; the
    // system opens that port as \\.\COM3.
    const auto* port = reinterpret_cast<const DEV_BROADCAST_PORT_W*>(header);
    const size_t offset = offsetof(DEV_BROADCAST_PORT_W, dbcp_name);
    if (port->dbcp_size > offset) {
      const std::wstring name(
          port->dbcp_name, wcsnlen(port->dbcp_name, (port->dbcp_size - offset) / sizeof(wchar_t)));
      change.removed_device = "\\\\.\\" + Utf8FromWide(name);
    }
    change.removal_cause = ERROR_DEVICE_REMOVED;
  }
  std::lock_guard lock(mutex_);
  if (on_change_) {
    on_change_(change);
  }
}

std::unique_ptr<DeviceSource> SystemDeviceSource() {
  return std::make_unique<SetupDiDeviceSource>();
}

}  // namespace tickwell
