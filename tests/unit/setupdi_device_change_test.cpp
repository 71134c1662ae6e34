// Of the system's device-change messages, only a port's arrival or removal is a change of ports.
#include <gtest/gtest.h>
#include <windows.h>
// The device-change events build on <windows.h>.
#include <dbt.h>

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
    source.StartWatching([&changes] { ++changes; });
    DEV_BROADCAST_HDR header{};
    header.dbch_size = sizeof header;
    header.dbch_devicetype = c.device_type;
    source.OnDeviceChange(c.event, c.device_type == 0 ? 0 : reinterpret_cast<intptr_t>(&header));
    EXPECT_EQ(changes, c.change ? 1 : 0) << std::hex << c.event << " type " << c.device_type;
  }
}

}  // namespace
}  // namespace tickwell
