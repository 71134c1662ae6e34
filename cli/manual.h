// What tickwell-cli --help says around its options, in the catalog's language; help2man makes
// the man pages of it.
#pragma once

#include <string>

namespace tickwell::cli {

// The paragraph above the options.
std::string Description();
// The footer below them: the forms of the arguments, the commands' work, the outputs, the
// files, the stops and the exit statuses.
std::string Manual();

}  // namespace tickwell::cli
