#pragma once

#include <string>

#include "cli/node_report.h"
#include "cli/options.h"

namespace tickwell::cli {

// The table for people: a header, then a line per node. gateway_width is the widest gateway name.
std::string PlainHeader(Command command, size_t gateway_width);
std::string PlainLine(Command command, const NodeReport& report, size_t gateway_width);

// One JSON object, on one line, per node.
std::string JsonLine(Command command, const NodeReport& report);

}  // namespace tickwell::cli
