#include <winsock2.h>
#include <ws2tcpip.h>

#include "sim/socket.h"

namespace tickwell::sim {

int LastSocketError() {
  return ::WSAGetLastError();
}

bool WouldBlock(int error) {
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

UniqueSocket OpenSocket(int family, int type, int protocol) {
  // WSASocket's sockets are not inherited by default; the non-blocking mode is set apart.
  UniqueSocket opened(::WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
  u_long non_blocking = 1;
  // A socket that cannot be made non-blocking is closed and returned empty, as if it had not
  // opened.
  if (opened && ::ioctlsocket(opened.get(), FIONBIO, &non_blocking) != 0) {
    opened.Reset();
  }
  return opened;
}

void Poll(std::vector<PollEntry>& entries, int timeout_ms) {
  std::vector<WSAPOLLFD> polled;
  // Holds, for each polled socket, its index in entries. If entries 0 and 2 have sockets and 1 has
  // none, asked is {0, 2} and polled[1] reports for entries[2].
  std::vector<size_t> asked;  // WSAPoll takes no absent socket
  for (size_t i = 0; i < entries.size(); ++i) {
    // Cleared before the wait, so the early return below reports nothing ready.
    entries[i].readable = entries[i].writable = false;
    if (entries[i].socket == kNoSocket) {
      continue;
    }
    const short events = static_cast<short>((entries[i].want_read ? POLLRDNORM : 0) |
                                            (entries[i].want_write ? POLLWRNORM : 0));
    polled.push_back({entries[i].socket, events, 0});
    asked.push_back(i);
  }
  if (::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeout_ms) <= 0) {
    return;
  }
  for (size_t j = 0; j < polled.size(); ++j) {
    PollEntry& entry = entries[asked[j]];
    entry.readable = (polled[j].revents & (POLLRDNORM | POLLHUP | POLLERR | POLLNVAL)) != 0;
    entry.writable = (polled[j].revents & POLLWRNORM) != 0;
  }
}

// A datagram socket on loopback, connected to itself: each signal is a datagram it reads.
int Wakeup::Open() {
  read_ = OpenSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (!read_) {
    return LastSocketError();
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // The order matters: bind with port 0 lets the system choose a port, getsockname writes it into
  // address, and connect then aims the socket at itself. Once connected, send needs no address and
  // datagrams from other senders are not delivered. write_ stays empty.
  if (::bind(read_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(read_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::connect(read_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0) {
    return LastSocketError();
  }
  return 0;
}

void Wakeup::Signal() {
  const char byte = 0;
  // A full queue already holds a wake-up.
  ::send(read_.get(), &byte, 1, 0);
}

void Wakeup::Drain() {
  char drain[64];
  // Each recv takes one datagram, so three signals take three calls; a fourth finds the queue
  // empty and fails at once, because OpenSocket made the socket non-blocking.
  while (::recv(read_.get(), drain, sizeof drain, 0) > 0) {
  }
}

void ResetOnClose(NativeSocket socket) {
  const linger now{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
}

Accepted Accept(NativeSocket listener) {
  UniqueSocket client(::accept(listener, nullptr, nullptr));
  if (!client) {
    // Read at once, before another Winsock call can replace it.
    const int error = LastSocketError();
    return {.socket = UniqueSocket(),
            .out_of_descriptors = error == WSAEMFILE || error == WSAENOBUFS};
  }
  // accept takes no flags here, so the mode is set separately.
  u_long non_blocking = 1;
  const BOOL no_delay = TRUE;
  ::ioctlsocket(client.get(), FIONBIO, &non_blocking);
  ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
               sizeof no_delay);
  return {.socket = std::move(client), .out_of_descriptors = false};
}

long ReadSome(NativeSocket from, bool, char* into, size_t size) {
  return ::recv(from, into, static_cast<int>(size), 0);
}

// Windows has no SIGPIPE, so a closed peer gives an error code without any flag.
long WriteSome(NativeSocket to, bool, const char* bytes, size_t size) {
  return ::send(to, bytes, static_cast<int>(size), 0);
}

}  // namespace tickwell::sim
