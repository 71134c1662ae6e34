// Of the system's device-change messages, only a port's arrival or removal is a change of ports,
// once for each event.
#include <gtest/gtest.h>
#include <windows.h>
// The device-change events build on <windows.h>.
#include <dbt.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/setupdi_device_source_win32.h"

namespace tickwell {
namespace {

TEST(SetupDiDeviceSource, OnlyAPortThatArrivesOrLeavesIsAChange) {
  const struct {
    WPARAM event;
    DWORD device_type;  // 0: the message carries no data
    bool change;
  } cases[] = {
      {DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, true},
      {DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, true},
      {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, false},
      {DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, false},
      {DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT, false},
      {DBT_DEVICEARRIVAL, 0, false},
      {DBT_DEVNODES_CHANGED, 0, false},
  };
  for (const auto& c : cases) {
    SetupDiDeviceSource source;
    int changes = 0;
    source.StartWatching([&changes](const PortChange&) { ++changes; });
    DEV_BROADCAST_HDR header{};
    header.dbch_size = sizeof header;
    header.dbch_devicetype = c.device_type;
    source.OnDeviceChange(c.event, c.device_type == 0 ? 0 : reinterpret_cast<intptr_t>(&header));
    EXPECT_EQ(changes, c.change ? 1 : 0) << std::hex << c.event << " type " << c.device_type;
  }
}

struct PortMessage {
  DEV_BROADCAST_PORT_W port;
  wchar_t rest[8];
};

PortMessage PortNamed(const std::wstring& name) {
  PortMessage message{};
  message.port.dbcp_size = static_cast<DWORD>(sizeof(DEV_BROADCAST_PORT_W) + name.size() * 2);
  message.port.dbcp_devicetype = DBT_DEVTYP_PORT;
  std::copy(name.begin(), name.end(), message.port.dbcp_name);
  return message;
}

// A port's removal names the device that the link opens for it, and the cause of its loss. The
// same event told again, as the port's interface tells it beside the broadcast, is no change.
TEST(SetupDiDeviceSource, ARemovedPortIsNamedByItsDeviceAndOneEventIsOneChange) {
  const PortMessage message = PortNamed(L"COM12");
  SetupDiDeviceSource source;
  std::vector<PortChange> changes;
  source.StartWatching([&changes](const PortChange& change) { changes.push_back(change); });
  for (const WPARAM event :
       {DBT_DEVICEARRIVAL, DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE, DBT_DEVICEREMOVECOMPLETE}) {
    source.OnDeviceChange(event, reinterpret_cast<intptr_t>(&message));
  }
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].removed_device, "");
  EXPECT_EQ(changes[1].removed_device, "\\\\.\\COM12");
  EXPECT_EQ(changes[1].removal_cause, static_cast<int>(ERROR_DEVICE_REMOVED));
}

// The COM port interface's notification is a change; another interface's is not. One whose port
// is not known names no device, and is a change each time, as it cannot be matched.
TEST(SetupDiDeviceSource, TheComPortInterfacesNotificationIsAChange) {
  struct {
    DEV_BROADCAST_DEVICEINTERFACE_W header;
    wchar_t rest[64];
  } message{};
  const std::wstring path = L"\\\\?\\ROOT#PORTS#9999#{86e0d1e0-8089-11d0-9ce4-08003e301f73}";
  message.header.dbcc_size =
      static_cast<DWORD>(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + path.size() * 2);
  message.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  message.header.dbcc_classguid = {
      0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};
  std::copy(path.begin(), path.end(), message.header.dbcc_name);
  SetupDiDeviceSource source;
  std::vector<PortChange> changes;
  source.StartWatching([&changes](const PortChange& change) { changes.push_back(change); });
  source.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<intptr_t>(&message));
  source.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<intptr_t>(&message));
  message.header.dbcc_classguid.Data1 = 0x53f56307;  // the disk interface
  source.OnDeviceChange(DBT_DEVICEARRIVAL, reinterpret_cast<intptr_t>(&message));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].removed_device, "");
  EXPECT_EQ(changes[0].removal_cause, static_cast<int>(ERROR_DEVICE_REMOVED));
}

}  // namespace
}  // namespace tickwell
