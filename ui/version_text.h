#pragma once

#include <string>

#include "platform/version_info.h"

namespace tickwell {

// "Version 1.00" for 1.0.0.0: the numbers follow the point with no separator between them, and
// the revision only when it is not 0.
std::string FormatVersionText(const VersionNumbers& version);

}  // namespace tickwell
