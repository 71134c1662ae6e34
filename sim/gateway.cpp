/*
 * Keeps the state of the simulated nodes and answers one frame at a time: Handle records the
 * frame, finds the node by the address in front, lets Answer act on it and wraps the result into a
 * reply. Handle, the setters and the getters each take the one mutex, so they can be called from
 * different threads, and what they return is a copy. Delays, injected bytes, the greeting and the
 * closing are only stored or counted here; the caller has to carry them out.
 */
#include "sim/gateway.h"

#include <string_view>

#include "sim/injection.h"
#include "sim/wire.h"

namespace tickwell::sim {
namespace {

// A start while the cycling goes on leaves the cycle where it is.
void NoteStart(Node& node, bool was_running) {
  if (node.running && !was_running) {
    node.running_since = std::chrono::steady_clock::now();
  }
}

}  // namespace

Gateway::Gateway(const std::vector<NodeConfig>& nodes) {
  // An empty list still gives one node to talk to.
  const std::vector<NodeConfig> served = nodes.empty() ? std::vector{DefaultNodeConfig()} : nodes;
  for (const NodeConfig& config : served) {
    Node node{.config = config, .channels = config.channels, .running = config.running};
    NoteStart(node, false);
    // emplace keeps the first node of an address, so a second one with the same address would be
    // ignored.
    nodes_.emplace(config.address, node);
  }
}

std::optional<Reply> Gateway::Handle(const std::string& frame) {
  std::lock_guard lock(mutex_);
  // Recorded before the address is looked at, so frames for absent or silent nodes count as
  // received too.
  received_.push_back(frame);
  if (received_.size() > kReceivedFramesKept) {
    received_.pop_front();
  }
  ++received_count_;
  received_changed_.notify_all();
  // The frame "01MD" splits into address 1 and the command "MD".
  const auto address = ParseHexDigits(std::string_view(frame).substr(0, 2), HexCase::kUpperOnly);
  const auto node = address ? nodes_.find(*address) : nodes_.end();
  if (node == nodes_.end() || node->second.silent || node->second.answer_limit == 0) {
    return std::nullopt;
  }
  // Taken before Answer, which may start or stop the cycling; NoteStart needs the state from
  // before to tell a fresh start from a repeated one.
  const bool was_running = node->second.running;
  const auto answer = Answer(node->second, std::string_view(frame).substr(2));
  NoteStart(node->second, was_running);
  if (!answer) {
    return std::nullopt;
  }
  // Only a given answer uses up the limit. With a limit of 2, two commands are answered and the
  // third finds 0 above; -1 is left alone and never runs out.
  if (node->second.answer_limit > 0) {
    --node->second.answer_limit;
  }
  return Reply{.frame = HexDigits(*address) + *answer + kEndByte,
               .delay = node->second.reply_delay};
}

void Gateway::SetChannel(int address, int channel, ChannelState state) {
  std::lock_guard lock(mutex_);
  // at() throws std::out_of_range for an address without a node or a channel outside the array;
  // channels count from 0.
  nodes_.at(address).channels.at(channel) = state;
}

ChannelState Gateway::Channel(int address, int channel) const {
  std::lock_guard lock(mutex_);
  return nodes_.at(address).channels.at(channel);
}

void Gateway::SetRunning(int address, bool running) {
  std::lock_guard lock(mutex_);
  Node& node = nodes_.at(address);
  const bool was_running = node.running;
  node.running = running;
  NoteStart(node, was_running);
}

bool Gateway::Running(int address) const {
  std::lock_guard lock(mutex_);
  return nodes_.at(address).running;
}

std::vector<Node> Gateway::Nodes() const {
  std::lock_guard lock(mutex_);
  std::vector<Node> nodes;
  for (const auto& entry : nodes_) {
    nodes.push_back(entry.second);
  }
  return nodes;
}

void Gateway::SetSilent(int address, bool silent) {
  std::lock_guard lock(mutex_);
  nodes_.at(address).silent = silent;
}

void Gateway::SetIgnoresTimes(int address, bool ignores) {
  std::lock_guard lock(mutex_);
  nodes_.at(address).ignores_times = ignores;
}

void Gateway::SetAnswerLimit(int address, int replies) {
  std::lock_guard lock(mutex_);
  // Any negative number becomes -1, the mark for no limit.
  nodes_.at(address).answer_limit = replies < 0 ? -1 : replies;
}

void Gateway::SetReplyDelay(int address, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  nodes_.at(address).reply_delay = delay;
}

void Gateway::SetInjections(std::vector<Injection> injections) {
  std::lock_guard lock(mutex_);
  injections_ = std::move(injections);
}

std::vector<std::string> Gateway::InjectionBytes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> bytes;
  for (const Injection injection : injections_) {
    // Qualified, because the member of the same name hides the free function here.
    bytes.push_back(sim::InjectionBytes(injection));
  }
  return bytes;
}

void Gateway::SetGreeting(std::string bytes) {
  std::lock_guard lock(mutex_);
  greeting_ = std::move(bytes);
}

std::string Gateway::Greeting() const {
  std::lock_guard lock(mutex_);
  return greeting_;
}

void Gateway::CloseAfterReplies(int n) {
  std::lock_guard lock(mutex_);
  replies_before_close_ = n > 0 ? n : 0;
}

bool Gateway::CountReply() {
  std::lock_guard lock(mutex_);
  if (replies_before_close_ == 0) {
    return false;
  }
  // After CloseAfterReplies(2) the first call gives false and the second true. The count then
  // rests at 0, so later calls give false until it is set again.
  return --replies_before_close_ == 0;
}

std::vector<std::string> Gateway::Received() const {
  std::lock_guard lock(mutex_);
  return {received_.begin(), received_.end()};
}

void Gateway::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
  received_count_ = 0;
}

bool Gateway::WaitForReceived(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Compares the running count, not the size of received_, so it works for more frames than are
  // kept. False when the timeout passes first.
  return received_changed_.wait_for(lock, timeout, [&] { return received_count_ >= count; });
}

}  // namespace tickwell::sim
