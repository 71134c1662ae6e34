#pragma once

#include <string>

namespace tickwell {

// The system's own words for a cause it gave: on POSIX an errno or, negative, a resolver
// (getaddrinfo) code; on Windows a system or Winsock code, the resolver's among them.
std::string SystemErrorText(int cause);

}  // namespace tickwell
