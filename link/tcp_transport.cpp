#include <algorithm>
#include <chrono>
#include <thread>

#include "link/connecting_socket.h"
#include "link/link_errors.h"
#include "link/resolved_address.h"

namespace tickwell {
namespace {

// Only an established connection ends the wait early: an attempt that fails, as one that is
// never answered, runs the whole wait and times out, unless it is cancelled. The wait is made in
// steps, so that cancelled is asked at each.
int WaitForConnection(ConnectingSocket& socket, const Timing& timing,
                      const std::function<bool()>& cancelled, ConnectAttempt& attempt) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timing.connect_wait;
  bool failed = false;
  for (;;) {
    if (cancelled()) {
      return kLinkAborted;
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return kLinkTimeout;
    }
    const milliseconds step = std::min(left, timing.cancel_check);
    if (failed) {
      // A failed socket is writable at once: it is not asked again.
      std::this_thread::sleep_for(step);
      continue;
    }
    const Result<ConnectProgress> seen = socket.WaitWritable(step);
    if (!seen.ok()) {
      return seen.cause;
    }
    switch (seen.value) {
      case ConnectProgress::kPending:
        break;
      case ConnectProgress::kConnected:
        return 0;
      case ConnectProgress::kFailed:
        failed = true;
        attempt.cause = socket.FailedAttemptCause();
        break;
      case ConnectProgress::kLost:
        return kLinkAborted;
    }
  }
}

}  // namespace

Result<std::unique_ptr<Transport>> OpenTcpTransport(const std::string& host,
                                                    const std::string& port, const Timing& timing,
                                                    const std::function<bool()>& cancelled,
                                                    ConnectAttempt& attempt) {
  attempt = {};
  using Opened = Result<std::unique_ptr<Transport>>;
  Result<std::unique_ptr<ConnectingSocket>> opened = OpenConnectingSocket();
  if (!opened.ok()) {
    return Opened::Failure(opened.cause);
  }
  ConnectingSocket& socket = *opened.value;
  const Result<ResolvedAddress> address = ResolveIpv4(host, port);
  if (!address.ok()) {
    return Opened::Failure(address.cause);
  }
  if (const int cause = socket.SetNonBlocking(); cause != 0) {
    return Opened::Failure(cause);
  }
  // Only the first address is tried; the wait tells how the attempt went.
  attempt.address = address.value.FirstText();
  socket.StartConnect(address.value.first());
  if (const int cause = WaitForConnection(socket, timing, cancelled, attempt); cause != 0) {
    return Opened::Failure(cause);
  }
  return std::move(socket).MakeTransport(timing.transport_timeout);
}

}  // namespace tickwell
