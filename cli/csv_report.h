#pragma once

#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/node_report.h"

namespace tickwell::cli {

// The CSV of identify, scan and read: a header, then one line per node, the same columns on
// every line (an output the node lacks, or a fact of a node that failed, left empty). With
// timed, the round and its time stamp come first, and last whether the link was opened again
// before the node ("reopened"), so that the columns of a run without rounds keep their places.
std::string CsvHeader(Command command, bool timed);
std::string CsvLine(Command command, const NodeReport& report,
                    const std::optional<RoundStamp>& stamp = std::nullopt);

}  // namespace tickwell::cli
