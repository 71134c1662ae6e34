#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "cli/console.h"

namespace tickwell::cli {

// The one-line progress of a run on a terminal's standard error: nodes done of the total, those
// found (scan) or fine, and the time left at the pace so far, drawn as each node is done once
// the run has lasted half a second. Gone when the run ends, so that the final lines stand
// alone.
class Progress {
 public:
  // Draws nothing unless shown.
  Progress(Console& console, bool shown, bool scan, size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // One node done; good: it answered (scan) or was fine.
  void NodeDone(bool good);

  // "37/255 addresses, 2 found, about 44 s left": the line drawn after done nodes of total.
  static std::string Text(bool scan, size_t done, size_t total, size_t good,
                          std::chrono::steady_clock::duration elapsed);

 private:
  Console& console_;
  const bool shown_;
  const bool scan_;
  const size_t total_;
  size_t done_ = 0;
  size_t good_ = 0;
  bool drawn_ = false;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tickwell::cli
