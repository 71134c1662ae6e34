#pragma once

#include <memory>
#include <string>

#include "link/serial_port_calls.h"

namespace tickwell {

// The calls on device ("\\.\COM3"), opened for overlapped I/O and shared with no one, or the
// cause of the failed open.
Result<std::unique_ptr<SerialPortCalls>> OpenSerialPort(const std::string& device);

}  // namespace tickwell
