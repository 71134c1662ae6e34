#pragma once

#include <optional>
#include <string>

#include "cli/node_report.h"
#include "cli/options.h"

namespace tickwell::cli {

// The table for people: a header, then a line per node. gateway_width is the widest gateway name.
std::string PlainHeader(Command command, size_t gateway_width);
std::string PlainLine(Command command, const NodeReport& report, size_t gateway_width);
// In a repeat, the line before a node's line that says its link was opened again, and after
// what: "192.168.1.20:10003        opening the link again: the last open failed".
std::string PlainReopenLine(const NodeReport& report, size_t gateway_width);

// One JSON object, on one line, per node; a round's stamp comes first, as "round" and "time",
// with "reopened", whether the link was opened again before the node.
std::string JsonLine(Command command, const NodeReport& report,
                     const std::optional<RoundStamp>& stamp = std::nullopt);

}  // namespace tickwell::cli
