// A gateway with nodes behind it, served over TCP and optionally a pty, for tests and for trying
// the client without hardware. All methods may be called from any thread; Start and Stop belong to
// the owner.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/node.h"
#include "sim/types.h"

namespace tickwell::sim {

class Gateway;
class Server;

struct SimulatorOptions {
  std::string listen_host = "127.0.0.1";
  uint16_t listen_port = 10003;     // 0 takes a free port
  bool pty = false;                 // also open a pty and serve it
  std::vector<NodeConfig> nodes{};  // empty: one node, DefaultNodeConfig()
  // Called on the serving thread with one line per frame received ("rx ...") or sent ("tx ...").
  std::function<void(const std::string&)> log{};
};

class Simulator {
 public:
  explicit Simulator(SimulatorOptions options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Returns 0, or the errno of the failed listen or pty set-up.
  int Start();
  void Stop();

  std::string host() const;
  uint16_t port() const;         // the bound port once started
  std::string pty_path() const;  // empty without a pty

  // Node state by address; an unknown address or channel throws std::out_of_range.
  void SetChannel(int address, int channel, ChannelState state);
  ChannelState Channel(int address, int channel) const;
  void SetRunning(int address, bool running);
  bool Running(int address) const;
  std::vector<Node> Nodes() const;           // a copy of every node's state, by address
  void SetSilent(int address, bool silent);  // a silent node neither answers nor acts on commands
  // The node answers "OT" but keeps its times, as a node that does not take a write.
  void SetIgnoresTimes(int address, bool ignores);
  // The node answers this many more frames, then falls silent; a negative count lifts the limit.
  void SetAnswerLimit(int address, int replies);
  void SetReplyDelay(int address, std::chrono::milliseconds delay);

  void SetInjections(std::vector<Injection> before_each_reply);
  void SetGreeting(std::string bytes);  // sent on each TCP accept, and on the pty at Start
  void SendRaw(std::string bytes);      // to every connected client
  // Once: closes the TCP client that gets the n-th reply from now (replies on the pty are not
  // counted); n <= 0 cancels.
  void CloseAfterReplies(int n);
  void CloseConnections();  // every TCP client
  void ResetConnections();  // every TCP client, with a reset instead of the end of the stream

  // The latest kReceivedFramesKept complete frames received, in order, without their end byte.
  std::vector<std::string> Received() const;
  void ClearReceived();
  // True once count frames have come since the start or the last clear, kept or not.
  bool WaitForReceived(size_t count, std::chrono::milliseconds timeout) const;

 private:
  SimulatorOptions options_;
  std::unique_ptr<Gateway> gateway_;
  std::unique_ptr<Server> server_;
  uint16_t port_;
  std::string pty_path_;
};

}  // namespace tickwell::sim
