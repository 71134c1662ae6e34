// What the gateway and its nodes know and how they answer frames, apart from any transport.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/node.h"
#include "sim/types.h"

namespace tickwell::sim {

struct Reply {
  std::string frame;  // address, code, data and end byte
  std::chrono::milliseconds delay;
};

class Gateway {
 public:
  explicit Gateway(const std::vector<NodeConfig>& nodes);

  // frame is without its end byte. Records it and returns the reply, if the addressed node
  // gives one.
  std::optional<Reply> Handle(const std::string& frame);

  void SetChannel(int address, int channel, ChannelState state);
  ChannelState Channel(int address, int channel) const;
  void SetRunning(int address, bool running);
  bool Running(int address) const;
  std::vector<Node> Nodes() const;  // a copy of every node's state, by address
  void SetSilent(int address, bool silent);
  void SetIgnoresTimes(int address, bool ignores);
  void SetAnswerLimit(int address, int replies);
  void SetReplyDelay(int address, std::chrono::milliseconds delay);

  void SetInjections(std::vector<Injection> injections);
  std::vector<std::string> InjectionBytes() const;
  void SetGreeting(std::string bytes);
  std::string Greeting() const;

  void CloseAfterReplies(int n);
  // Counts one reply; true when the connection that gets it is to be closed.
  bool CountReply();

  std::vector<std::string> Received() const;
  void ClearReceived();
  bool WaitForReceived(size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable received_changed_;
  std::map<int, Node> nodes_;
  std::vector<Injection> injections_;
  std::string greeting_;
  int replies_before_close_ = 0;      // 0: no close pending
  std::deque<std::string> received_;  // the latest kReceivedFramesKept
  size_t received_count_ = 0;         // since the start or the last clear
};

}  // namespace tickwell::sim
