#pragma once

#include <cstdint>

#include "protocol/node_identity.h"
#include "protocol/node_mirror.h"

namespace tickwell {

// Where each decoded reply goes.
struct ResponseTarget {
  NodeIdentity& identity;
  NodeMirror& mirror;
};

// Decodes one reply; data points at its response code, and length counts from there up to and
// including the end byte (-1 to 125). Returns 1 when the reply was recognised, 0 otherwise.
int HandleResponse(const ResponseTarget& target, const uint8_t* data, int length);

}  // namespace tickwell
