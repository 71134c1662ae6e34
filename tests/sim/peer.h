// A client of the simulator over a real socket or the pty's slave device.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/socket.h"

namespace tickwell::sim::test {

// How long anything expected may take to arrive; only a broken simulator comes near it.
inline constexpr std::chrono::seconds kArrivalWait{10};

// body followed by the end byte.
std::string Frame(std::string_view body);

class Peer {
 public:
  static Peer Tcp(uint16_t port);
#ifndef _WIN32
  static Peer Pty(const std::string& path);
#endif

  void Send(std::string_view bytes);
  // The bytes up to and including the next end byte; empty when none comes within wait.
  std::string ReadFrame(std::chrono::milliseconds wait = kArrivalWait);
  // Sends body as a frame and reads the next frame.
  std::string Ask(std::string_view body);
  // True once the simulator has closed the connection (bytes before that are skipped).
  bool ClosedByPeer();
  // Closes with a reset instead of an orderly close.
  void Abort();
  // Shuts the sending side only: the simulator reads the end of the stream.
  void ShutdownSending();

 private:
  Peer(UniqueSocket fd, bool socket) : fd_(std::move(fd)), socket_(socket) {}
  // Appends what arrives before deadline; false on end of stream or time-out.
  bool Fill(std::chrono::steady_clock::time_point deadline);

  UniqueSocket fd_;
  bool socket_;
  std::string buffered_;
};

}  // namespace tickwell::sim::test
