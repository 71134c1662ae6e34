#pragma once

#include <memory>

#include "link/serial_port_calls.h"
#include "link/transport.h"

namespace tickwell {

// The serial transport of Windows, written once over the port's calls: sets the port's time-outs
// (their failure fails the open with its cause) and makes the calls it needs, or takes the cause of
// the port's failed open.
Result<std::unique_ptr<Transport>> OpenOverlappedSerial(
    Result<std::unique_ptr<SerialPortCalls>> port, const Timing& timing);

}  // namespace tickwell
