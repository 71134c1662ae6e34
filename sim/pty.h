#pragma once

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace tickwell::sim {

struct Pty {
  UniqueFd master{};  // non-blocking
  // Held open for the pty's whole life: with no slave open the master reports hang-up, so a
  // client closing and reopening the device would otherwise end the service.
  UniqueFd slave{};
  std::string path{};
};

// A pty whose slave side is raw: no echo, no line editing, no byte translation. The cause is an
// errno.
Result<Pty> OpenPty();

}  // namespace tickwell::sim
