// What the serving loop does with its sockets, and on Linux with the pty's master: owning,
// polling, accepting, reading and writing, over POSIX descriptors or Winsock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// NativeSocket, UniqueSocket and kNoSocket: what the system's calls take differs, a descriptor
// or a SOCKET, so CMake puts sim/posix/ or sim/win32/ on the include path.
#include "native_socket.h"
#include "platform/result.h"

namespace tickwell::sim {

// The cause of the last failed socket call on this thread.
int LastSocketError();
bool WouldBlock(int error);

// A non-blocking socket, not inherited by programs the process starts.
UniqueSocket OpenSocket(int family, int type, int protocol);

struct PollEntry {
  NativeSocket socket = kNoSocket;  // kNoSocket: left out of this wait
  bool want_read = false;
  bool want_write = false;
  bool readable = false;  // also a hang-up or an error, which a read then finds
  bool writable = false;
};
// Waits until an entry is ready or timeout_ms has passed (-1: no limit). An interrupted or failed
// wait reports nothing ready.
void Poll(std::vector<PollEntry>& entries, int timeout_ms);

// Ends a Poll that watches its socket, from any thread.
class Wakeup {
 public:
  int Open();  // 0 or the cause
  NativeSocket socket() const { return read_.get(); }
  void Signal();
  void Drain();

 private:
  UniqueSocket read_;
  UniqueSocket write_;  // on Windows the reading socket sends to itself
};

struct Accepted {
  UniqueSocket socket{};            // non-blocking, each small write sent at once; empty when none
  bool out_of_descriptors = false;  // the client stays in the backlog
};
Accepted Accept(NativeSocket listener);

// Makes the socket's close a reset of its connection instead of the end of its stream.
void ResetOnClose(NativeSocket socket);

// Bytes moved, 0 at the end of the stream (reads), or -1 with the cause in LastSocketError().
// stream is false for the pty's master, which is no socket.
long ReadSome(NativeSocket from, bool stream, char* into, size_t size);
long WriteSome(NativeSocket to, bool stream, const char* bytes, size_t size);

}  // namespace tickwell::sim
