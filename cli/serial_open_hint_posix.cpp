#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "cli/serial_open_hint.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// The group that may use the device; dialout, where serial ports belong on Debian, when the
// device's own group tells nothing.
std::string DeviceGroup(const std::string& device) {
  struct stat status {};
  if (::stat(device.c_str(), &status) == 0 && status.st_gid != 0) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getgrgid_r(status.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
      return found->gr_name;
    }
  }
  return "dialout";
}

}  // namespace

std::string SerialOpenHint(int cause, const std::string& device) {
  if (cause == EACCES) {
    const std::string group = DeviceGroup(device);
    return Filled(
        Tr("; to use it, join the group %1 (sudo usermod -aG %1 $USER), then log in again"),
        {group});
  }
  if (cause == ENOTTY) {
    return Tr("; it is not a serial port");
  }
  return {};
}

}  // namespace tickwell::cli
