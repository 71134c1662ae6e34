/*
 * Appends a fixed list of ports to what another source enumerates and forwards the watching calls
 * to that source, which is held by reference and so must outlive this object.
 */
#include "platform/given_ports_source.h"

#include <utility>

namespace tickwell {

GivenPortsSource::GivenPortsSource(DeviceSource& system, std::vector<DeviceRecord> given)
    : system_(system), given_(std::move(given)) {}

std::optional<std::vector<DeviceRecord>> GivenPortsSource::PresentDevices() {
  std::optional<std::vector<DeviceRecord>> devices = system_.PresentDevices();
  if (given_.empty()) {
    return devices;
  }
  // With ports given, a failed enumeration becomes an empty list to append to; with none given,
  // the failure has already been passed on.
  if (!devices) {
    devices.emplace();
  }
  devices->insert(devices->end(), given_.begin(), given_.end());
  return devices;
}

void GivenPortsSource::StartWatching(ChangeHandler on_change) {
  system_.StartWatching(std::move(on_change));
}

void GivenPortsSource::StopWatching() {
  system_.StopWatching();
}

}  // namespace tickwell
