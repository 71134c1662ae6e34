#include "link/interruptible_transport_win32.h"

namespace tickwell {
namespace {

DWORD Ticks(milliseconds limit) {
  return limit == kNoLimit ? INFINITE : static_cast<DWORD>(limit.count());
}

}  // namespace

Result<UniqueHandle> OpenManualEvent() {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event != nullptr ? Result<UniqueHandle>::Success(UniqueHandle(event))
                          : Result<UniqueHandle>::Failure(static_cast<int>(::GetLastError()));
}

void InterruptibleTransport::WaitReadable(milliseconds limit) {
  const HANDLE line = WatchLine();
  // Bytes may have come before the line was watched, their event already taken (a socket's read
  // event is not told again until they are read): they are not waited for. What came before a
  // loss is read before the loss is told.
  if (line == nullptr || BytesWaiting() > 0) {
    return;
  }
  if (AwaitEvent(line, limit)) {
    if (const int cause = EndCause(); cause != 0) {
      NoteLost(cause);
    }
  }
}

void InterruptibleTransport::Pause(milliseconds limit) {
  ::WaitForSingleObject(interrupt_.get(), Ticks(limit));
}

void InterruptibleTransport::Interrupt() {
  ::SetEvent(interrupt_.get());
}

bool InterruptibleTransport::AwaitEvent(HANDLE event, milliseconds limit) {
  const HANDLE events[] = {interrupt_.get(), event};
  return ::WaitForMultipleObjects(2, events, FALSE, Ticks(limit)) == WAIT_OBJECT_0 + 1;
}

bool InterruptibleTransport::Interrupted() const {
  return ::WaitForSingleObject(interrupt_.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace tickwell
