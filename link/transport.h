#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/timing.h"
#include "platform/result.h"

namespace tickwell {

// The limit of a wait that ends only for what it waits for, or an interrupt.
constexpr milliseconds kNoLimit = milliseconds::max();

// One open connection to the gateway, a TCP socket or a serial port. Closed by its destructor.
// One thread reads and waits; any thread may write or interrupt.
class Transport {
 public:
  virtual ~Transport() = default;

  // Bytes that can be read now; a failed query counts as none.
  virtual int BytesWaiting() = 0;
  // Reads up to into.size() of the bytes waiting: how many, or the cause of the failure.
  virtual Result<size_t> Read(std::span<uint8_t> into) = 0;
  // Writes the bytes. 0, or the cause of the failure.
  virtual int Write(std::string_view bytes) = 0;

  // Returns once bytes are waiting, after limit (kNoLimit: none), or once interrupted, and at no
  // other time but once after bytes it saw were read. A line whose peer has gone has nothing to
  // read and waits the whole limit, as an idle line does, and notes the peer gone.
  virtual void WaitReadable(milliseconds limit) = 0;
  // Returns after limit, or once interrupted, whatever arrives meanwhile.
  virtual void Pause(milliseconds limit) = 0;
  // Ends the waits, this one and every later one, at once.
  virtual void Interrupt() = 0;

  // True once the peer has been seen to hang up: its end of the connection closed, even only its
  // sending half, a read failed or a write did. It stays so; the connection stays open.
  bool PeerGone() const { return peer_gone_.load(); }

 protected:
  void NotePeerGone() { peer_gone_.store(true); }

 private:
  std::atomic<bool> peer_gone_{false};
};

// A TCP open's connect attempt, for people to be told: the address tried, as "ADDRESS:PORT"
// (empty when the open ended before it), and the system's cause of the attempt's failure where
// the system tells it (a refused connection, for one), else 0. The open's own cause stays the
// link's: an attempt that fails runs out the connect wait.
struct ConnectAttempt {
  std::string address;
  int cause = 0;
};

// cancelled is asked while the connection is waited for; once it says true, the open ends with
// kLinkAborted. attempt tells what was tried.
Result<std::unique_ptr<Transport>> OpenTcpTransport(const std::string& host,
                                                    const std::string& port, const Timing& timing,
                                                    const std::function<bool()>& cancelled,
                                                    ConnectAttempt& attempt);
// device is a path such as /dev/ttyUSB0, or on Windows \\.\COM3.
Result<std::unique_ptr<Transport>> OpenSerialTransport(const std::string& device,
                                                       const Timing& timing);

}  // namespace tickwell
