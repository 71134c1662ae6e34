#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/parsed.h"
#include "cli/run_work.h"

namespace tickwell::cli {

// A site's plan: rows of (gateway, node, settings), gateway a LAN gateway HOST[:PORT] and
// settings the SETTINGS words. As CSV, the header "gateway,node,settings" and a row a line,
// fields compared as fields (quoted or not, blanks and case aside), blank lines, rows of empty
// fields, empty fields past the third and lines starting with # passed over; as JSON, a list
// of objects {"gateway": ..., "node": ..., "settings": "DO1=on:10:20 ..."}, or one such object.
// The gateways in the order they first come, each with its nodes in the order of the rows.
// file names the file in the messages, with the line (CSV) or entry (JSON) and what is wrong;
// whatever text holds, the answer is a plan or one line that says why.
Parsed<std::vector<GatewayWork>> ParsePlan(std::string_view text, const std::string& file);

}  // namespace tickwell::cli
