#pragma once

#include <memory>
#include <string>

#include "platform/result.h"

struct addrinfo;

namespace tickwell {

// The resolver's IPv4 stream addresses of a host and port, freed with it. The open connects to
// the first alone.
class ResolvedAddress {
 public:
  const addrinfo& first() const { return *list_; }
  // The first address in numbers, "ADDRESS:PORT".
  std::string FirstText() const;

 private:
  struct Free {
    void operator()(addrinfo* list) const;
  };
  std::unique_ptr<addrinfo, Free> list_;

  friend Result<ResolvedAddress> ResolveIpv4(const std::string& host, const std::string& port);
};

// Fails with the resolver's code.
Result<ResolvedAddress> ResolveIpv4(const std::string& host, const std::string& port);

}  // namespace tickwell
