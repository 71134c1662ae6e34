// The command line of tickwell-bench.
#pragma once

#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace tickwell {

struct BenchOptions {
  int exchanges = 100;
  int sequences = 5;
  int flood_megabytes = 50;
  int fleet_nodes = 32;
  int idle_seconds = 10;
  // A serial port that a simulator outside serves (COM9 on Windows, a tty or pty on Linux);
  // empty: the serial link is not measured.
  std::string serial_device;
};

// args are the arguments after the program name.
CommandLine<BenchOptions> ParseBenchCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell
