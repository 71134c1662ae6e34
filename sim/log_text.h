// How frames appear in the log.
#pragma once

#include <string>
#include <string_view>

namespace tickwell::sim {

// Visible ASCII as is; blank, backslash and every other byte as \xNN, so that each byte can be
// read back from the line. A final end byte is left out.
std::string LogText(std::string_view bytes);

}  // namespace tickwell::sim
