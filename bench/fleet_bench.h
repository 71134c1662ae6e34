#pragma once

namespace tickwell::bench {

// Identify and read of many nodes: behind one gateway and behind four at once with
// tickwell-cli's runs, beside one node at a time as the dialog does it, reconnecting per node.
// Returns false when a node failed.
bool RunFleet(int nodes_per_gateway);

}  // namespace tickwell::bench
