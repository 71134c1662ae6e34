#pragma once

namespace tickwell {

// Puts the null device where the program was started without a standard stream, so that no
// file or socket opened later takes the stream's place and gets what is written to it. Returns
// false when standard output was missing.
bool FillMissingStandardStreams();

}  // namespace tickwell
