#pragma once

#include "link/transport.h"
#include "platform/unique_fd.h"

namespace tickwell {

// A descriptor that ends the waits of an FdTransport once written to.
Result<UniqueFd> OpenWakeup();

// What a socket and a tty have in common: a descriptor to read and wait on, and a wake-up that
// ends the waits.
class FdTransport : public Transport {
 public:
  FdTransport(UniqueFd fd, UniqueFd wakeup) : fd_(std::move(fd)), wake_(std::move(wakeup)) {}

  int BytesWaiting() override;
  Result<size_t> Read(std::span<uint8_t> into) override;
  void WaitReadable(milliseconds limit) override;
  void Pause(milliseconds limit) override;
  void Interrupt() override;

 protected:
  int fd() const { return fd_.get(); }
  // Asked when the line polled ready with nothing waiting: the cause of its end, or 0 when it
  // has not ended.
  virtual int EndCause() = 0;

 private:
  UniqueFd fd_;
  UniqueFd wake_;  // readable once interrupted
};

}  // namespace tickwell
