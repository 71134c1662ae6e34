#include "link/interruptible_transport_win32.h"

#include <algorithm>
#include <chrono>

namespace tickwell {
namespace {

// How late a byte is noticed, and how often an idle line is asked: a few queries a second cost
// next to nothing.
constexpr milliseconds kBytesPoll{10};

}  // namespace

Result<UniqueHandle> OpenInterruptEvent() {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event != nullptr ? Result<UniqueHandle>::Success(UniqueHandle(event))
                          : Result<UniqueHandle>::Failure(static_cast<int>(::GetLastError()));
}

void InterruptibleTransport::WaitReadable(milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  while (BytesWaiting() == 0) {
    if (!PeerGone() && PeerClosed()) {
      NotePeerGone();
    }
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || Sleep(std::min(left, kBytesPoll))) {
      return;
    }
  }
}

void InterruptibleTransport::Pause(milliseconds limit) {
  Sleep(limit);
}

void InterruptibleTransport::Interrupt() {
  ::SetEvent(interrupt_.get());
}

bool InterruptibleTransport::Sleep(milliseconds limit) {
  return ::WaitForSingleObject(interrupt_.get(), static_cast<DWORD>(limit.count())) ==
         WAIT_OBJECT_0;
}

}  // namespace tickwell
