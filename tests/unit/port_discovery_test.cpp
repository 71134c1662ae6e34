#include "operator_input/port_discovery.h"

#include <gtest/gtest.h>

#include "tests/support/fake_devices.h"

namespace tickwell {
namespace {

TEST(AddPortFromFriendlyName, PortDesignations) {
  // Digits are read up to the first other character, so "(COM7x)" gives COM7. "(COM)" counts as
  // number 0, but "(COMx)" gives no entry.
  const struct {
    const char* name;
    const char* device;  // nullptr: no entry
  } cases[] = {
      {"USB Serial Port (COM12)", "\\\\.\\COM12"},
      {"Port (COM7x)", "\\\\.\\COM7"},
      {"Port (COMx)", nullptr},
      {"Port (COM)", "\\\\.\\COM0"},
      {"Printer", nullptr},
      {"Port (COM3", nullptr},
      {"Two (COM3) and (COM4)", "\\\\.\\COM3"},
      {"COM1 to USB (COM4)", "\\\\.\\COM4"},  // only in parentheses does COM name a port
      {"(COM5) first", "\\\\.\\COM5"},
      {"ゲートウェイ ＵＳＢ (COM8)", "\\\\.\\COM8"},
      {"Port (COM2147483647)", "\\\\.\\COM2147483647"},
      // Too large for any port: it must not wrap round to COM1.
      {"Port (COM4294967297)", "\\\\.\\COM2147483647"},
      {"Port (COM99999999999999999999999)", "\\\\.\\COM2147483647"},
      {"FT232R USB UART (/dev/ttyUSB0)", nullptr},
  };
  for (const auto& c : cases) {
    std::vector<PortEntry> ports;
    AddPortFromFriendlyName(ports, c.name);
    if (c.device == nullptr) {
      EXPECT_TRUE(ports.empty()) << c.name;
    } else {
      ASSERT_EQ(ports.size(), 1u) << c.name;
      EXPECT_EQ(ports[0].friendly_name, c.name);
      EXPECT_EQ(ports[0].device, c.device);
    }
  }
}

TEST(AddPortFromFriendlyName, ListHoldsAtMost256Entries) {
  std::vector<PortEntry> ports;
  for (int i = 0; i < 300; ++i) {
    AddPortFromFriendlyName(ports, "Port (COM" + std::to_string(i) + ")");
  }
  // Entries start at COM0, so the last of the 256 kept is COM255; the later 44 are dropped.
  ASSERT_EQ(ports.size(), kMaxPorts);
  EXPECT_EQ(ports.back().device, "\\\\.\\COM255");
}

// A port that the system names by a path opens that path, whatever its name says.
TEST(ScanSerialPorts, DevicesNamedByAPathOpenThatPath) {
  test::FakeDevices devices;
  std::vector<DeviceRecord> present = {test::DevicePort("Adapter (COM3)", "/dev/ttyUSB1"),
                                       test::Port("Windows style (COM4)")};
  for (int i = 0; i < 300; ++i) {
    present.push_back(test::DevicePort("Port", "/dev/ttyS" + std::to_string(i)));
  }
  devices.Set(present);
  // A missing list becomes an empty one, which then fails the size check below.
  const std::vector<PortEntry> ports = ScanSerialPorts(devices).value_or(std::vector<PortEntry>{});
  ASSERT_EQ(ports.size(), kMaxPorts);
  EXPECT_EQ(ports[0].device, "/dev/ttyUSB1");
  EXPECT_EQ(ports[0].friendly_name, "Adapter (COM3) (/dev/ttyUSB1)");
  EXPECT_EQ(ports[1].device, "\\\\.\\COM4");
  // Two devices come before ttyS0, so the last index, 255, holds ttyS253.
  EXPECT_EQ(ports.back().device, "/dev/ttyS253");
}

}  // namespace
}  // namespace tickwell
