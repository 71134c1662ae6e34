// The command line of tickwell.
#pragma once

#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "platform/device_source.h"

namespace tickwell {

struct AppOptions {
  std::vector<DeviceRecord> ports;  // offered beside the system's own, in the order given
};

// args are the arguments after the program name.
CommandLine<AppOptions> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell
