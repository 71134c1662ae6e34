// Whether an overlapped WaitCommEvent(EV_RXCHAR) waits for a byte, as on Windows: on an idle port
// it must still be pending after 500 ms. Exit 0 when it waits, 1 when it ended (with its code).
// Wine 8 ends it at once with ERROR_OPERATION_ABORTED, which is why the COM transport waits with
// a pending one-byte ReadFile instead.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
  const char* port = std::getenv("TICKWELL_TEST_COM_PORT");
  if (port == nullptr) {
    std::fprintf(stderr, "run through tools/with-linux-sim.sh\n");
    return 2;
  }
  const HANDLE device = ::CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s: %lu\n", port, ::GetLastError());
    return 2;
  }
  OVERLAPPED wait{};
  wait.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD events = 0;
  ::SetCommMask(device, EV_RXCHAR);
  const bool started =
      ::WaitCommEvent(device, &events, &wait) || ::GetLastError() == ERROR_IO_PENDING;
  const bool pending = started && ::WaitForSingleObject(wait.hEvent, 500) == WAIT_TIMEOUT;
  DWORD unused = 0;
  const BOOL ended = ::GetOverlappedResult(device, &wait, &unused, FALSE);
  std::printf(pending ? "WaitCommEvent waits for a byte\n"
                      : "WaitCommEvent ended without a byte: result %d, code %lu, events %lx\n",
              ended, ::GetLastError(), events);
  ::SetCommMask(device, 0);
  ::GetOverlappedResult(device, &wait, &unused, TRUE);
  ::CloseHandle(wait.hEvent);
  ::CloseHandle(device);
  return pending ? 0 : 1;
}
