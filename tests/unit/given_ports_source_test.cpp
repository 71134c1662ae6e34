#include "platform/given_ports_source.h"

#include <gtest/gtest.h>

#include "operator_input/port_discovery.h"
#include "tests/support/fake_devices.h"

namespace tickwell {
namespace {

const DeviceRecord kPty = PathNamedPort("Simulated USB gateway", "/dev/pts/7");

std::vector<std::string> Names(const std::vector<DeviceRecord>& devices) {
  std::vector<std::string> names;
  for (const DeviceRecord& device : devices) {
    // A record without a friendly name shows as "-", so it keeps its place in the list.
    names.push_back(device.friendly_name.value_or("-"));
  }
  return names;
}

TEST(GivenPortsSource, GivenPortsFollowTheSystemsAndAreChosenByTheSameRules) {
  test::FakeDevices system;
  system.Set({test::DevicePort("Serial port", "/dev/ttyS0")});
  GivenPortsSource devices(system, {kPty, PathNamedPort("Serial port", "/dev/pts/8")});

  const std::optional<std::vector<DeviceRecord>> present = devices.PresentDevices();
  ASSERT_TRUE(present);
  EXPECT_EQ(Names(*present), (std::vector<std::string>{"Serial port (/dev/ttyS0)",
                                                       "Simulated USB gateway (/dev/pts/7)",
                                                       "Serial port (/dev/pts/8)"}));
  const std::optional<std::vector<PortEntry>> ports = ScanSerialPorts(devices);
  ASSERT_TRUE(ports);
  ASSERT_EQ(ports->size(), 3u);
  EXPECT_EQ((*ports)[1].device, "/dev/pts/7");
  // Index 1 is kPty: a given port is chosen although a port of the system stands before it.
  EXPECT_EQ(PortToSelect(*ports, ""), 1);
}

TEST(GivenPortsSource, GivenPortsStayWhenTheSystemsDevicesCannotBeObtained) {
  test::FakeDevices system;
  system.Set({}, /*available=*/false);
  // With nothing given, the system's failure comes through as no value; one given port is enough
  // for a list.
  EXPECT_FALSE(GivenPortsSource(system, {}).PresentDevices());
  const std::optional<std::vector<DeviceRecord>> present =
      GivenPortsSource(system, {kPty}).PresentDevices();
  ASSERT_TRUE(present);
  EXPECT_EQ(Names(*present), std::vector<std::string>{"Simulated USB gateway (/dev/pts/7)"});
}

TEST(GivenPortsSource, ChangesAreTheSystemsAndStopWithIt) {
  test::FakeDevices system;
  GivenPortsSource devices(system, {kPty});
  int changes = 0;
  devices.StartWatching([&](const PortChange&) { ++changes; });
  system.Change();
  EXPECT_EQ(changes, 1);
  devices.StopWatching();
  system.Change();
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace tickwell
