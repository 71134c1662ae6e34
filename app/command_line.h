// The command line of tickwell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device_source.h"

namespace tickwell {

struct CommandLine {
  std::vector<DeviceRecord> ports;  // offered beside the system's own, in the order given
  bool help = false;
  std::string error;  // empty when the command line is good
};

// args are the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

extern const char kUsageText[];

}  // namespace tickwell
