#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "link/timing.h"

namespace tickwell {

// One open transport to the gateway. Closed by its destructor.
class Channel {
 public:
  virtual ~Channel() = default;
  // Bytes that can be read now; a failed query counts as none.
  virtual int BytesWaiting() = 0;
  // Reads one byte that BytesWaiting reported. 0, or the cause of the failure.
  virtual int ReadOne(uint8_t& byte) = 0;
  // Writes the bytes with one call. 0, or the cause of the failure.
  virtual int Write(std::string_view bytes) = 0;
};

// Each returns 0 and the open channel, or the cause of the failure.
int OpenTcpChannel(const std::string& host, const std::string& port, const Timing& timing,
                   std::unique_ptr<Channel>& channel);
int OpenSerialChannel(const std::string& device, const Timing& timing,
                      std::unique_ptr<Channel>& channel);

}  // namespace tickwell
