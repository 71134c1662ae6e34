#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/node_work.h"
#include "cli/parsed.h"

namespace tickwell::cli {

// What a backup holds: the lines of read --json, one node each.
struct Backup {
  std::vector<NodeWork> nodes;     // each with every output the file holds for it
  std::vector<std::string> notes;  // the lines of nodes that were not read, left out
};

// Every line of text must be what read --json prints for a node; a blank line is passed over.
// file names the file in the messages, with the line and what is wrong.
Parsed<Backup> ParseBackup(std::string_view text, const std::string& file);

}  // namespace tickwell::cli
