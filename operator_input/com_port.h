// How Windows names a serial port: "COMn" to people, the device \\.\COMn to the system's open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tickwell {

// The device of the port numbered by the decimal digits that number starts with, COM0 for none.
// A number beyond the int range saturates, so that it names no port rather than wrapping round
// to a real one.
std::string ComPortDevice(std::string_view number);

// The device of the port that a friendly name designates by its first "(COM" with a number or
// nothing before the next ")": "USB Serial Port (COM12)" opens \\.\COM12. Nothing for a name
// without one.
std::optional<std::string> DesignatedComPort(std::string_view friendly_name);

}  // namespace tickwell
