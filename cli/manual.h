// What tickwell-cli --help says around its options; help2man makes the man page of it.
#pragma once

namespace tickwell::cli {

// The paragraph above the options.
extern const char kDescription[];
// The footer below them: the forms of the arguments, the commands' work, the outputs, the
// files, the stops and the exit statuses.
extern const char kManual[];

}  // namespace tickwell::cli
