// What a run works on: its gateways and their nodes, which the command line, a backup or a plan
// give.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/data_file.h"
#include "cli/settings_words.h"
#include "protocol/session.h"

namespace tickwell::cli {

// One node to work on and, for apply, what to write to it.
struct NodeWork {
  int node = 0;
  SettingsChange settings;
  // Where settings came from when a file gave them, for the messages.
  std::optional<DataPlace> origin;
};

// One gateway's nodes, in the order they are worked on.
struct GatewayWork {
  Endpoint gateway;
  std::vector<NodeWork> nodes;
};

// The work of a run and the notes on it (what the command line or a file held that is not
// worked on, gateways taken as one), each without the program's name.
struct RunWork {
  std::vector<GatewayWork> gateways;
  std::vector<std::string> notes;

  size_t node_count() const;
};

}  // namespace tickwell::cli
