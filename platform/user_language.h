#pragma once

namespace tickwell {

// Whether the user reads Japanese: on Windows the user's UI language; on POSIX the locale of
// messages, the first set of LC_ALL, LC_MESSAGES and LANG, when it is ja or ja_*.
bool UserReadsJapanese();

}  // namespace tickwell
