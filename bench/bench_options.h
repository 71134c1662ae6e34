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
};

// args are the arguments after the program name.
CommandLine<BenchOptions> ParseBenchCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell
