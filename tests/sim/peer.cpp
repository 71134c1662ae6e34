/*
 * Gives tests a blocking client that speaks in frames over TCP or a pty. Incoming bytes pass
 * through Fill into buffered_, and ReadFrame cuts them at the end byte, so whatever follows a
 * frame waits for the next call. ClosedByPeer reads past that buffer and throws away what it gets,
 * so frames still wanted must be read first. A failed open, connect or send is recorded as a test
 * failure and the test runs on.
 */
#include "tests/sim/peer.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sim/wire.h"

namespace tickwell::sim::test {

std::string Frame(std::string_view body) {
  return std::string(body) + kEndByte;
}

Peer Peer::Tcp(uint16_t port) {
  UniqueSocket fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Without this, a small frame could be held back until earlier data is acknowledged, which would
  // upset tests that measure time.
  const int no_delay = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay),
               sizeof no_delay);
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
      << "connect to port " << port << ": " << LastSocketError();
  return Peer(std::move(fd), true);
}

#ifndef _WIN32
Peer Peer::Pty(const std::string& path) {
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_CLOEXEC keeps it
  // out of child processes.
  UniqueSocket fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  EXPECT_TRUE(fd) << "open " << path << ": " << std::strerror(errno);
  return Peer(std::move(fd), false);
}
#endif

void Peer::Send(std::string_view bytes) {
  // There is no loop for the rest: a partial write fails the test.
  const long sent = WriteSome(fd_.get(), socket_, bytes.data(), bytes.size());
  EXPECT_EQ(sent, static_cast<long>(bytes.size())) << LastSocketError();
}

// The time left is rounded up, so 0.4 ms waits 1 ms instead of turning into a poll that returns at
// once.
bool Peer::Fill(std::chrono::steady_clock::time_point deadline) {
  // Past the deadline, what has already come is still taken.
  const auto left = std::max(
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
      std::chrono::milliseconds(0));
  std::vector<PollEntry> polled = {{.socket = fd_.get(), .want_read = true}};
  Poll(polled, static_cast<int>(left.count()));
  if (!polled[0].readable) {
    return false;
  }
  char buffer[4096];
  const long n = ReadSome(fd_.get(), socket_, buffer, sizeof buffer);
  // End of stream and a read error look the same to the caller as a time-out.
  if (n <= 0) {
    return false;
  }
  buffered_.append(buffer, static_cast<size_t>(n));
  return true;
}

std::string Peer::ReadFrame(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Looks in the buffer before reading, since one read may have brought several frames.
  size_t end = buffered_.find(kEndByte);
  while (end == std::string::npos) {
    if (!Fill(deadline)) {
      // A partial frame stays in buffered_, and a later call can complete it.
      return {};
    }
    end = buffered_.find(kEndByte);
  }
  std::string frame = buffered_.substr(0, end + 1);
  buffered_.erase(0, end + 1);
  return frame;
}

std::string Peer::Ask(std::string_view body) {
  Send(Frame(body));
  // Takes the oldest unread frame, so earlier answers must have been read or they are mistaken for
  // this one.
  return ReadFrame();
}

bool Peer::ClosedByPeer() {
  const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<PollEntry> polled = {{.socket = fd_.get(), .want_read = true}};
    Poll(polled, 100);
    if (polled[0].readable) {
      char buffer[4096];
      // A read error, such as a reset connection, counts as closed too.
      if (ReadSome(fd_.get(), socket_, buffer, sizeof buffer) <= 0) {
        return true;
      }
    }
  }
  return false;
}

void Peer::Abort() {
  // Lingering for 0 seconds makes the close drop unsent data and send a reset.
  const linger reset{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(fd_.get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
               sizeof reset);
  fd_.Reset();
}

void Peer::ShutdownSending() {
#ifdef _WIN32
  constexpr int kSending = SD_SEND;
#else
  constexpr int kSending = SHUT_WR;
#endif
  EXPECT_EQ(::shutdown(fd_.get(), kSending), 0) << LastSocketError();
}

}  // namespace tickwell::sim::test
