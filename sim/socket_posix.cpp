#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "sim/socket.h"

namespace tickwell::sim {

int LastSocketError() {
  return errno;
}

// An interrupted call counts too: nothing was moved, and the same call can be made again.
bool WouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

UniqueSocket OpenSocket(int family, int type, int protocol) {
  return UniqueSocket(::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
}

void Poll(std::vector<PollEntry>& entries, int timeout_ms) {
  std::vector<pollfd> polled;
  for (const PollEntry& entry : entries) {
    // Hang-ups and errors are reported without being asked for; poll skips a negative one.
    const short events =
        static_cast<short>((entry.want_read ? POLLIN : 0) | (entry.want_write ? POLLOUT : 0));
    polled.push_back({entry.socket, events, 0});
  }
  // After a time-out or a failed poll, every entry's flags are cleared below, so no result of an
  // earlier wait is left standing.
  const bool ready = ::poll(polled.data(), polled.size(), timeout_ms) > 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const short revents = ready ? polled[i].revents : 0;
    entries[i].readable = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    entries[i].writable = (revents & POLLOUT) != 0;
  }
}

int Wakeup::Open() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    return errno;
  }
  read_ = UniqueSocket(ends[0]);
  write_ = UniqueSocket(ends[1]);
  return 0;
}

void Wakeup::Signal() {
  const char byte = 0;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(write_.get(), &byte, 1);
}

void Wakeup::Drain() {
  char drain[64];
  // Ends when the empty pipe gives -1, which needs its O_NONBLOCK. After 150 signals the reads
  // give 64, 64 and 22 bytes, then -1.
  while (::read(read_.get(), drain, sizeof drain) > 0) {
  }
}

void ResetOnClose(NativeSocket socket) {
  const linger now{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

Accepted Accept(NativeSocket listener) {
  UniqueSocket client(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!client) {
    // With no client waiting, errno is EAGAIN and the flag stays false; it is set just when
    // descriptors or memory ran out.
    return {.socket = UniqueSocket(),
            .out_of_descriptors =
                errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM};
  }
  const int no_delay = 1;
  ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
  return {.socket = std::move(client), .out_of_descriptors = false};
}

// read serves sockets and the pty's master alike, so the stream flag is not needed.
long ReadSome(NativeSocket from, bool, char* into, size_t size) {
  return ::read(from, into, size);
}

long WriteSome(NativeSocket to, bool stream, const char* bytes, size_t size) {
  // A peer that closed must give an error code, never SIGPIPE.
  return stream ? ::send(to, bytes, size, MSG_NOSIGNAL) : ::write(to, bytes, size);
}

}  // namespace tickwell::sim
