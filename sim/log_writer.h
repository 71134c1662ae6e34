// Writes lines to a descriptor on a thread of its own, so that a reader that stops reading never
// holds up the caller.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/unique_fd.h"

namespace tickwell::sim {

// Past this backlog, lines are dropped and a line "dropped N lines" stands in their place.
inline constexpr size_t kMaxLogBacklogBytes = 64 * 1024;

// How long the destructor waits for a reader that has stopped taking the backlog.
inline constexpr std::chrono::seconds kLogFinishWait{1};

class LogWriter {
 public:
  // Writes to a copy of fd, which the thread holds for as long as it runs.
  explicit LogWriter(int fd);
  // Writes the backlog; a stuck reader gets up to kLogFinishWait.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // line is without its line feed.
  void Write(std::string_view line);
  // Lines, each with its line feed, that stay below the others on a terminal: each write erases
  // them and draws the latest after the new lines. They must fit the terminal's width.
  void SetFooter(std::string lines);

 private:
  // Shared with the thread, which outlives the writer when its reader is stuck.
  struct Backlog {
    // Spelled out: clang before 16 cannot make_shared an aggregate.
    explicit Backlog(UniqueFd descriptor) : fd(std::move(descriptor)) {}

    UniqueFd fd;
    std::mutex mutex;
    std::condition_variable changed;
    std::string lines;
    uint64_t dropped = 0;
    std::string footer;
    bool footer_changed = false;
    bool closing = false;
    bool reader_gone = false;
    bool finished = false;
  };

  static void Drain(const std::shared_ptr<Backlog>& backlog);

  std::shared_ptr<Backlog> backlog_;
  std::thread thread_;
};

}  // namespace tickwell::sim
