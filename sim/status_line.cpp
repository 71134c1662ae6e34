/*
 * Builds one line from a node's address, model and running state, then adds a mark for each
 * output, numbered from 1 although the index starts at 0.
 */
#include "sim/status_line.h"

namespace tickwell::sim {

std::string StatusLine(const Node& node, const Outputs& outputs, const OutputMarks& marks) {
  std::string line = "node " + std::to_string(node.config.address) + "  model " +
                     std::to_string(node.config.model) + "  " +
                     (node.running ? "Active" : "Non-active");
  for (size_t k = 0; k < outputs.size(); ++k) {
    line += "  DO" + std::to_string(k + 1) + " ";
    line += outputs[k] ? marks.on : marks.off;
  }
  return line;
}

}  // namespace tickwell::sim
