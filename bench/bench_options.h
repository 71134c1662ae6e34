// The command line of tickwell-bench.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "protocol/session.h"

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
  // A gateway outside this process for the TCP figures (a simulator outside the Windows layer
  // that runs the bench, or hardware); none: the simulator in this process.
  std::optional<LanEndpoint> lan;
};

// args are the arguments after the program name.
CommandLine<BenchOptions> ParseBenchCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell
