#pragma once

#include <string>
#include <vector>

#include "platform/device_source.h"

namespace tickwell::cli {

// The lines of the ports command: the serial ports as the dialog lists them, in its order, the
// one it would choose marked; plain "* NAME  DEVICE" or one JSON object each.
std::vector<std::string> PortLines(DeviceSource& devices, bool json);

}  // namespace tickwell::cli
