#pragma once

#include <memory>

#include "link/resolved_address.h"
#include "link/timing.h"
#include "link/transport.h"
#include "platform/result.h"

namespace tickwell {

// What one bounded wait for a connection saw.
enum class ConnectProgress {
  kPending,    // nothing yet
  kConnected,  // established
  kFailed,     // the attempt failed (refused, reset, unreachable), where the system tells it
  kLost,       // the wait returned without the socket
};

// A TCP socket on its way to a connection: the calls that the open makes of the system, which
// tcp_transport_posix and tcp_transport_win32 answer. The open's sequence and its waiting rules
// are tcp_transport.cpp's alone. It lives within one open, on the opening thread. Each call's
// cause is an errno or a Winsock code.
class ConnectingSocket {
 public:
  virtual ~ConnectingSocket() = default;

  // For the connect and its wait.
  virtual int SetNonBlocking() = 0;
  // Begins connecting to address; WaitWritable tells how that goes.
  virtual void StartConnect(const addrinfo& address) = 0;
  // Returns once the socket is writable or, where the system tells it, the attempt has failed;
  // otherwise after limit.
  virtual Result<ConnectProgress> WaitWritable(milliseconds limit) = 0;
  // After kFailed: the system's cause of the failure, 0 where it does not tell.
  virtual int FailedAttemptCause() const { return 0; }
  // The open connection, which takes the socket, sets it up for its own waits with timeout as
  // their send and receive limits, and adds its own wake-up.
  virtual Result<std::unique_ptr<Transport>> MakeTransport(milliseconds timeout) && = 0;
};

Result<std::unique_ptr<ConnectingSocket>> OpenConnectingSocket();

}  // namespace tickwell
