/*
 * Looks up a host and port as IPv4 stream addresses and holds the resolver's list until its owner
 * is destroyed, when the list goes back through freeaddrinfo.
 */
#include "link/resolved_address.h"

// The resolver's header of the system built for; the calls are the same on both.
#include "system_resolver.h"

namespace tickwell {

void ResolvedAddress::Free::operator()(addrinfo* list) const {
  ::freeaddrinfo(list);
}

std::string ResolvedAddress::FirstText() const {
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  // The numeric flags keep this from asking a name server; a failed conversion gives an empty
  // text.
  if (::getnameinfo(list_->ai_addr, static_cast<socklen_t>(list_->ai_addrlen), host, sizeof host,
                    port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return {};
  }
  std::string text = host;
  text.append(":").append(port);
  return text;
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
  // Ownership is taken only after success, as a failed lookup leaves no list to free.
  ResolvedAddress address;
  address.list_.reset(found);
  return Result<ResolvedAddress>::Success(std::move(address));
}

}  // namespace tickwell
