/*
 * Turns the nodes' state into status lines and outputs text only when a line differs from the one
 * last drawn. Run repeats Draw on the object's own thread, sleeping in between until the next
 * switch or for kShowPeriod, whichever is shorter. The destructor sets stopping_ under the mutex,
 * ends the sleep and joins.
 */
#include "sim/output_show.h"

#include <algorithm>

#include "sim/schedule.h"

namespace tickwell::sim {

OutputShow::OutputShow(std::function<std::vector<Node>()> nodes, LogWriter& output, ShowStyle style,
                       OutputMarks marks)
    : nodes_(std::move(nodes)),
      output_(output),
      style_(style),
      marks_(marks),
      thread_(&OutputShow::Run, this) {}

OutputShow::~OutputShow() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.join();
}

void OutputShow::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    const auto now = std::chrono::steady_clock::now();
    const auto wait = Draw(now);
    lock.lock();
    // The predicate is tested before sleeping, so a stop set during Draw, when nobody was waiting
    // for the notify, still ends the loop.
    stop_.wait_until(lock, now + wait, [this] { return stopping_; });
  }
}

std::chrono::milliseconds OutputShow::Draw(std::chrono::steady_clock::time_point now) {
  const std::vector<Node> nodes = nodes_();
  drawn_.resize(nodes.size());
  auto wait = kShowPeriod;
  bool changed = false;
  std::string footer;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    // Rounded down, so that the wake-up below is never early for the switch it waits for.
    const auto elapsed = std::chrono::floor<std::chrono::milliseconds>(now - node.running_since);
    const std::string line =
        StatusLine(node, OutputsAt(node.channels, node.running, elapsed), marks_);
    // With a switch at 300 ms and 299.6 ms elapsed, elapsed is 299 and next is 1 ms, so the
    // wake-up falls at 300.6.
    if (const auto next = NextSwitch(node.channels, node.running, elapsed)) {
      wait = std::min(wait, *next);
    }
    if (line != drawn_[i]) {
      changed = true;
      if (style_ == ShowStyle::kChangeLines) {
        output_.Write(line);
      }
      drawn_[i] = line;
    }
    footer += line + '\n';
  }
  if (changed && style_ == ShowStyle::kFooter) {
    output_.SetFooter(std::move(footer));
  }
  return wait;
}

}  // namespace tickwell::sim
