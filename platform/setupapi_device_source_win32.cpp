/*
 * Takes a snapshot of the present devices through SetupAPI's ANSI calls and walks it by index,
 * turning each entry into a record. Failing to get the snapshot yields nothing at all, while an
 * unreadable property only leaves its own field empty.
 */
#include "platform/setupapi_device_source_win32.h"

#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <memory>

#include "platform/system_device_source.h"

namespace tickwell {
namespace {

// A text property of the device: its size asked first, then read; nothing when either fails.
std::optional<std::string> TextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  // The sizing call passes no buffer, so its failure is expected and its result ignored; a size
  // still 0 means there is no text to read.
  DWORD size = 0;
  ::SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr, nullptr, 0, &size);
  if (size == 0) {
    return std::nullopt;
  }
  std::string text(size, '\0');
  if (!::SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr,
                                           reinterpret_cast<BYTE*>(text.data()), size, nullptr)) {
    return std::nullopt;
  }
  // The size counts the terminating null, so the text is cut at the first one: "COM3" arrives as 5
  // bytes and leaves as 4.
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return text;
}

}  // namespace

std::optional<std::vector<DeviceRecord>> SetupApiDeviceSource::PresentDevices() {
  const HDEVINFO set =
      ::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (set == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::vector<DeviceRecord> devices;
  SP_DEVINFO_DATA device{};
  // SetupDiEnumDeviceInfo rejects a structure whose cbSize is not set beforehand.
  device.cbSize = sizeof device;
  for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    devices.push_back({TextProperty(set, device, SPDRP_DEVICEDESC),
                       TextProperty(set, device, SPDRP_FRIENDLYNAME)});
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return devices;
}

std::unique_ptr<DeviceSource> SystemDeviceSource() {
  return std::make_unique<SetupApiDeviceSource>();
}

}  // namespace tickwell
