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

  // Returns once bytes are waiting, after limit (kNoLimit: none), once interrupted, or once the
  // line is lost (LossCause) with nothing left to read, and at no other time but once after
  // bytes it saw were read. A lost line has nothing more to wait for: its waiter pauses instead.
  virtual void WaitReadable(milliseconds limit) = 0;
  // Returns after limit, or once interrupted, whatever arrives meanwhile.
  virtual void Pause(milliseconds limit) = 0;
  // Ends the waits, this one and every later one, at once.
  virtual void Interrupt() = 0;

  // 0 while the line holds; once it has been lost, the cause of the first loss seen: the peer
  // closed its end (kLinkAborted, even for its sending half alone) or reset it, the port hung up
  // or vanished, a read failed. It stays so; the connection stays open.
  int LossCause() const { return loss_cause_.load(); }

 protected:
  void NoteLost(int cause) {
    int none = 0;
    loss_cause_.compare_exchange_strong(none, cause);
  }

 private:
  std::atomic<int> loss_cause_{0};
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
