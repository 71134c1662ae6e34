// The ports command's lines: the dialog's list of serial ports.
#include "cli/port_list.h"

#include <gtest/gtest.h>

#include "tests/support/fake_devices.h"

namespace tickwell::test {
namespace {

// The name column is padded to the longest name, here 26 characters, so that the devices line up.
// The star marks the port the dialog would choose, which is the second one and not simply the
// first.
TEST(PortList, TheDialogsOrderWithItsChoiceMarked) {
  FakeDevices devices;
  devices.Set({DevicePort("Serial port", "/dev/ttyS0"), DevicePort("USB gateway", "/dev/ttyUSB0"),
               Port("Modem (COM4)")});
  EXPECT_EQ(cli::PortLines(devices, false),
            (std::vector<std::string>{"  Serial port (/dev/ttyS0)    /dev/ttyS0",
                                      "* USB gateway (/dev/ttyUSB0)  /dev/ttyUSB0",
                                      "  Modem (COM4)                \\\\.\\COM4"}));
  // The JSON form carries the same choice as a field in place of the star.
  EXPECT_EQ(
      cli::PortLines(devices, true)[1],
      R"json({"name":"USB gateway (/dev/ttyUSB0)","device":"/dev/ttyUSB0","preferred":true})json");
  devices.Set({}, false);
  // Without ports there are no lines, not even a header.
  EXPECT_TRUE(cli::PortLines(devices, false).empty());
}

}  // namespace
}  // namespace tickwell::test
