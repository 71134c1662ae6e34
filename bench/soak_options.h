// The command line of tickwell-soak.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"

namespace tickwell {

struct SoakOptions {
  int tcp_exchanges = 10'000;
  int pty_exchanges = 2'000;
  std::optional<uint32_t> seed;  // a random one when not given
};

// args are the arguments after the program name.
CommandLine<SoakOptions> ParseSoakCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell
