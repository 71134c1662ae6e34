// The serving thread: one poll loop over the listener, the TCP clients, the pty and a wake-up.
// Replies wait in a time-ordered queue; the poll time-out is the next one's due time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/frame_reader.h"
#include "sim/socket.h"

namespace tickwell::sim {

class Gateway;

// Replies a TCP client has not taken yet, past which it is dropped; on the pty, where nobody need
// be listening, further replies are lost as on an unread serial line.
inline constexpr size_t kMaxOutputBytes = 64 * 1024;

// Out of descriptors, a client waits in the backlog; the listener rests this long between tries.
inline constexpr std::chrono::milliseconds kAcceptRetry{100};

class Server {
 public:
  Server(Gateway& gateway, std::function<void(const std::string&)> log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Returns 0 or errno. Called once.
  int Start(const std::string& host, uint16_t port, bool pty);
  void Stop();

  uint16_t port() const { return port_; }
  const std::string& pty_path() const { return pty_path_; }

  void SendRaw(std::string bytes);
  // reset: with a reset of each connection instead of the end of its stream.
  void CloseConnections(bool reset);

 private:
  using Clock = std::chrono::steady_clock;
  using ConnectionId = uint64_t;

  struct Connection {
    UniqueSocket fd;  // a TCP client, or the pty master
    bool tcp = true;
    FrameReader reader{};
    std::string output{};    // what the peer has not taken yet
    int replies_due = 0;     // in pending_
    bool peer_done = false;  // it sent its last byte; closed once its replies are out
    bool close_when_sent = false;
    uint64_t frames_received = 0;
  };
  struct PendingReply {
    ConnectionId connection;
    std::string frame;
    uint64_t answers_frame;  // the count of frames received, this reply's command the last
  };
  struct Action {
    bool close_connections = false;
    bool reset = false;  // of the connections closed
    std::string raw{};
  };

  void Run();
  int PollTimeout(Clock::time_point now) const;
  void RunActions();
  void Accept();
  void Read(ConnectionId id);
  void HandleFrame(ConnectionId id, Connection& connection, const std::string& frame);
  void SendDueReplies();
  // stale_reply: the last piece is a reply whose client has sent another frame since it asked,
  // so that for a client that asks one thing at a time it answers nothing; the log says so.
  void Send(ConnectionId id, const std::vector<std::string>& pieces, bool stale_reply = false);
  void Flush(ConnectionId id);
  void Post(Action action);

  Gateway& gateway_;
  const std::function<void(const std::string&)> log_;
  UniqueSocket listener_;
  Wakeup wake_;
  UniqueSocket pty_slave_;
  uint16_t port_ = 0;
  std::string pty_path_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};

  // Owned by the serving thread.
  std::map<ConnectionId, Connection> connections_;
  ConnectionId next_id_ = 0;
  std::multimap<Clock::time_point, PendingReply> pending_;  // equal times keep their order
  Clock::time_point accept_resumes_{};

  std::mutex actions_mutex_;
  std::vector<Action> actions_;
};

}  // namespace tickwell::sim
