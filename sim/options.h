// The command line of tickwell-sim.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/types.h"

namespace tickwell::sim {

struct NodeSetup {
  NodeConfig config;
  bool silent = false;
  bool ignores_times = false;
  std::chrono::milliseconds delay{0};
};

struct ProgramOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 10003;
  bool pty = false;
  std::string pty_link;          // a symbolic link to the pty's slave, made at start; empty: none
  std::vector<NodeSetup> nodes;  // never empty once parsed
  std::vector<Injection> injections;
  int close_after = 0;  // 0: never
  bool show = false;    // draw the nodes' outputs as they switch
  bool help = false;
};

struct ParsedCommandLine {
  ProgramOptions options;
  std::string error;  // empty when the command line is good
};

// args are the arguments after the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

extern const char kHelpText[];

}  // namespace tickwell::sim
