#include "platform/udev_device_source.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/system_device_source.h"

namespace tickwell {
namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
  void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

std::string Property(udev_device* device, const char* name) {
  const char* value = udev_device_get_property_value(device, name);
  return value != nullptr ? value : "";
}

// A tty with a parent device is a port with hardware behind it; the legacy 8250 driver
// registers placeholder ports that have none.
bool IsHardwarePort(udev_device* device) {
  // The parent belongs to device and carries no reference of its own, so it must not go into a
  // UdevPtr, which would release it a second time.
  udev_device* parent = udev_device_get_parent(device);
  if (parent == nullptr || udev_device_get_devnode(device) == nullptr) {
    return false;
  }
  const char* driver = udev_device_get_driver(parent);
  return driver == nullptr || std::strcmp(driver, "serial8250") != 0;
}

// The database name wins, then ID_MODEL with its underscores as spaces, then a fixed text. On the
// usb bus "Dual_Serial" becomes "USB Dual Serial", while a model that already contains "USB" gets
// no prefix.
std::string Description(udev_device* device) {
  std::string model = Property(device, "ID_MODEL_FROM_DATABASE");
  if (model.empty()) {
    model = Property(device, "ID_MODEL");
    std::replace(model.begin(), model.end(), '_', ' ');
  }
  if (model.empty()) {
    model = kSerialPortDescription;
  }
  if (Property(device, "ID_BUS") == "usb" && model.find("USB") == std::string::npos) {
    model = "USB " + model;
  }
  return model;
}

}  // namespace

UdevDeviceSource::~UdevDeviceSource() {
  StopWatching();
}

std::optional<std::vector<DeviceRecord>> UdevDeviceSource::PresentDevices() {
  UdevPtr<udev> context(udev_new());
  if (!context) {
    return std::nullopt;
  }
  UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
  if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
      udev_enumerate_scan_devices(enumerate.get()) < 0) {
    return std::nullopt;
  }
  std::vector<DeviceRecord> devices;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    UdevPtr<udev_device> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    // A device can go away between the scan and this lookup, which then gives null; it is left out
    // and the listing goes on.
    if (device && IsHardwarePort(device.get())) {
      devices.push_back(
          PathNamedPort(Description(device.get()), udev_device_get_devnode(device.get())));
    }
  }
  return devices;
}

void UdevDeviceSource::StartWatching(ChangeHandler on_change) {
  std::lock_guard lock(mutex_);
  // A second start while a watcher runs changes nothing, and its handler is dropped.
  if (watcher_.joinable()) {
    return;
  }
  stop_fd_ = UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!stop_fd_) {
    return;
  }
  // The watcher takes the descriptor's number: stop_fd_ changes only once it has been joined.
  watcher_ = std::thread(&UdevDeviceSource::Watch, this, std::move(on_change), stop_fd_.get());
}

void UdevDeviceSource::StopWatching() {
  std::lock_guard lock(mutex_);
  if (!watcher_.joinable()) {
    return;
  }
  // An eventfd takes an 8-byte count. Watch never reads it back, so the descriptor stays readable
  // and the stop is seen even when written before the first poll.
  const uint64_t one = 1;
  (void)::write(stop_fd_.get(), &one, sizeof one);
  // Joined with mutex_ held: on_change must not call StartWatching or StopWatching, as the join
  // waits for it to return.
  watcher_.join();
  stop_fd_.Reset();
}

void UdevDeviceSource::Watch(ChangeHandler on_change, int stop_fd) {
  UdevPtr<udev> context(udev_new());
  UdevPtr<udev_monitor> monitor(context ? udev_monitor_new_from_netlink(context.get(), "udev")
                                        : nullptr);
  // Without a device manager to hear from there is nothing to watch; wait for the stop.
  const bool listening =
      monitor &&
      udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) >= 0 &&
      udev_monitor_enable_receiving(monitor.get()) >= 0;
  pollfd fds[2] = {
      {.fd = stop_fd, .events = POLLIN, .revents = 0},
      {.fd = listening ? udev_monitor_get_fd(monitor.get()) : -1, .events = POLLIN, .revents = 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      return;
    }
    if ((fds[1].revents & POLLIN) == 0) {
      continue;
    }
    UdevPtr<udev_device> device(udev_monitor_receive_device(monitor.get()));
    if (!device) {
      continue;
    }
    const char* action = udev_device_get_action(device.get());
    if (action == nullptr) {
      continue;
    }
    if (std::strcmp(action, "add") == 0) {
      on_change({});
    } else if (std::strcmp(action, "remove") == 0) {
      const char* node = udev_device_get_devnode(device.get());
      on_change({.removed_device = node != nullptr ? node : "", .removal_cause = ENODEV});
    }
  }
}

std::unique_ptr<DeviceSource> SystemDeviceSource() {
  return std::make_unique<UdevDeviceSource>();
}

}  // namespace tickwell
