#pragma once

#include <string>

namespace tickwell {

// The running program file's name without its directory and extension.
std::string ProgramName();

}  // namespace tickwell
