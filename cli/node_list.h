#pragma once

#include <string_view>
#include <vector>

#include "cli/parsed.h"

namespace tickwell::cli {

// "5", "1,2,7", "10:20", "10-20" or a mix: node addresses 0 to 254, in the order given,
// repeats kept (see FirstSeen).
Parsed<std::vector<int>> ParseNodeList(std::string_view text);

}  // namespace tickwell::cli
