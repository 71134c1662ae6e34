// Draws the nodes' outputs as they switch, on a thread of its own: it only reads copies of the
// nodes' state and hands its text to the log writer, so it never holds up the serving.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/log_writer.h"
#include "sim/node.h"
#include "sim/status_line.h"

namespace tickwell::sim {

// How often the drawing looks at the nodes again, for a start, a stop or new settings.
inline constexpr std::chrono::milliseconds kShowPeriod{100};

enum class ShowStyle {
  kFooter,       // a line per node, redrawn in place below the log (a terminal)
  kChangeLines,  // a log line for each new state of a node (a pipe or a file)
};

class OutputShow {
 public:
  OutputShow(std::function<std::vector<Node>()> nodes, LogWriter& output, ShowStyle style,
             OutputMarks marks);
  ~OutputShow();
  OutputShow(const OutputShow&) = delete;
  OutputShow& operator=(const OutputShow&) = delete;

 private:
  void Run();
  // Draws what has changed; returns how long until the next output switches, at most
  // kShowPeriod.
  std::chrono::milliseconds Draw(std::chrono::steady_clock::time_point now);

  const std::function<std::vector<Node>()> nodes_;
  LogWriter& output_;
  const ShowStyle style_;
  const OutputMarks marks_;

  // Owned by the thread.
  std::vector<std::string> drawn_;  // a line per node, as last drawn

  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tickwell::sim
