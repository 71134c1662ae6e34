#pragma once

#include <string>

namespace tickwell::cli {

// What a person can do about a serial device that the system refused to open with cause: ""
// when there is nothing to add.
std::string SerialOpenHint(int cause, const std::string& device);

}  // namespace tickwell::cli
