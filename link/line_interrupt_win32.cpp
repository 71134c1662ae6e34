#include "link/line_interrupt_win32.h"

namespace tickwell {

Result<UniqueHandle> OpenManualEvent() {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event != nullptr ? Result<UniqueHandle>::Success(UniqueHandle(event))
                          : Result<UniqueHandle>::Failure(static_cast<int>(::GetLastError()));
}

DWORD WaitTicks(milliseconds limit) {
  return limit == kNoLimit ? INFINITE : static_cast<DWORD>(limit.count());
}

bool LineInterrupt::Await(HANDLE event, milliseconds limit) const {
  const HANDLE events[] = {event_.get(), event};
  return ::WaitForMultipleObjects(2, events, FALSE, WaitTicks(limit)) == WAIT_OBJECT_0 + 1;
}

bool LineInterrupt::Pause(milliseconds limit) const {
  return ::WaitForSingleObject(event_.get(), WaitTicks(limit)) != WAIT_OBJECT_0;
}

void LineInterrupt::Set() const {
  ::SetEvent(event_.get());
}

bool LineInterrupt::IsSet() const {
  return ::WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace tickwell
