#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/settings_words.h"

namespace tickwell::cli {

// What the node said of itself.
struct NodeFacts {
  std::string model_name;
  int model_code = 0;
  int extended_code = 0;
  int id = 0;
  int outputs = 0;
};

// The node's cycling and its outputs, DO1 first.
struct NodeSettings {
  bool running = false;
  std::vector<OutputSetting> outputs;
};

// The outcome of a command on one node.
struct NodeReport {
  std::string gateway;
  int node = 0;
  std::string error;     // empty when the node is fine
  bool answered = true;  // scan: false when the address stayed silent
  std::optional<NodeFacts> facts;
  std::optional<NodeSettings> settings;  // read, apply (as read back), start, stop (afterwards)
  std::optional<bool> was_running;       // start, stop

  bool fine() const { return error.empty(); }
};

}  // namespace tickwell::cli
