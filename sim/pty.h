#pragma once

#include <string>

#include "platform/result.h"
#include "sim/socket.h"

namespace tickwell::sim {

struct Pty {
  UniqueSocket master{};  // non-blocking
  // Held open for the pty's whole life: with no slave open the master reports hang-up, so a
  // client closing and reopening the device would otherwise end the service.
  UniqueSocket slave{};
  std::string path{};
};

// Whether the system has ptys for OpenPty to give.
extern const bool kHasPty;

// A pty whose slave side is raw: no echo, no line editing, no byte translation. The cause is an
// errno; Windows has no pty to offer.
Result<Pty> OpenPty();

}  // namespace tickwell::sim
