// The command line of tickwell-sim.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line/command_line.h"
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
};

// args are the arguments after the program name. Whatever they are, the options hold a node.
CommandLine<ProgramOptions> ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell::sim
