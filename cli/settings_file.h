#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/parsed.h"
#include "cli/run_work.h"

namespace tickwell::cli {

// One node of a backup and the gateway its line names.
struct BackupNode {
  // As GatewayName names it ("HOST:PORT", or the serial device); empty when the line names
  // none, and then for every line of the file.
  std::string gateway;
  NodeWork work;  // with every output the file holds for the node
};

// What a backup holds: the lines of read --json, one node each.
struct Backup {
  std::vector<BackupNode> nodes;
  std::vector<std::string> notes;  // the lines of nodes that were not read, left out
};

// Every JSON object of text must be what read --json prints for a node: one a line as it
// prints them, re-indented (jq .), or in a JSON list (jq -s .). Each node of a gateway comes
// once. file names the file in the messages, with the line (in a list the entry) and what is
// wrong; whatever text holds, the answer is a backup or one line that says why.
Parsed<Backup> ParseBackup(std::string_view text, const std::string& file);

}  // namespace tickwell::cli
