#pragma once

#include <cstdio>
#include <string_view>

namespace tickwell {

// Writes UTF-8 text to stream and flushes it: to a Windows console as UTF-16, which shows every
// character whatever the console's code page; anywhere else (a pipe, a file, a terminal on
// POSIX) as its UTF-8 bytes. 0, or the errno of the failure.
int WriteText(std::FILE* stream, std::string_view text);

}  // namespace tickwell
