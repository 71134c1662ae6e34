#include "link/resolved_address.h"

// The resolver's header of the system built for; the calls are the same on both.
#include "system_resolver.h"

namespace tickwell {

void ResolvedAddress::Free::operator()(addrinfo* list) const {
  ::freeaddrinfo(list);
}

Result<ResolvedAddress> ResolveIpv4(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int resolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
      resolved != 0) {
    return Result<ResolvedAddress>::Failure(resolved);
  }
  ResolvedAddress address;
  address.list_.reset(found);
  return Result<ResolvedAddress>::Success(std::move(address));
}

}  // namespace tickwell
