#pragma once

namespace tickwell {

// Standard error is a terminal that a line drawn with carriage returns redraws: a tty, or on
// Windows a console (not the null device, which the C library takes for one).
bool StandardErrorIsTerminal();

}  // namespace tickwell
