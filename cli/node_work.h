#pragma once

#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/parsed.h"
#include "cli/settings_words.h"
#include "protocol/session.h"

namespace tickwell::cli {

// One node to work on and, for apply, what to write to it.
struct NodeWork {
  int node = 0;
  SettingsChange settings;
  // Where settings came from when a file gave them ("site.csv line 4"), for the messages.
  std::string origin;
};

// One gateway's nodes, in the order they are worked on.
struct GatewayWork {
  Endpoint gateway;
  std::vector<NodeWork> nodes;
};

// The work of a run and the notes on it (what a file held that is not worked on, gateways taken
// as one).
struct RunWork {
  std::vector<GatewayWork> gateways;
  std::vector<std::string> notes;

  size_t node_count() const;
};

// The run's work: every node of LIST on every gateway with SETTINGS, the nodes of apply --from
// on the gateway given, or the plan's nodes on the plan's gateways; two names of one gateway
// (by the address they resolve to) one gateway. A file that cannot be read or is not what it
// should be is a usage error.
Parsed<RunWork> WorkOf(const Options& options);

}  // namespace tickwell::cli
