#pragma once

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "messages/display_width.h"
#include "platform/console_text.h"

namespace tickwell::cli {

// Whole lines to standard output and standard error, from any thread, never mixed. Standard
// output is written to until a write fails; what failed is kept for the caller to say. A status
// line on standard error (progress) is taken away before each line and drawn again after it.
class Console {
 public:
  // Writes nothing more once a line could not be written. Returns whether this one was.
  bool Out(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (out_error_.load() == 0) {
      EraseStatus();
      out_error_.store(Write(stdout, line));
      DrawStatus();
      return out_error_.load() == 0;
    }
    return false;
  }
  // Nobody is left to be told when standard error fails.
  void Err(std::string_view line) {
    std::lock_guard lock(mutex_);
    EraseStatus();
    Write(stderr, line);
    DrawStatus();
  }
  // Replaces the status line; an empty text takes it away. Only for a terminal: it is drawn
  // with carriage returns, and without escape sequences, which not every console takes.
  void Status(std::string_view text) {
    std::lock_guard lock(mutex_);
    EraseStatus();
    status_ = text;
    DrawStatus();
  }
  // The program has no standard output at all.
  void OutMissing() { out_error_.store(EBADF); }

  // 0 while standard output takes every line, else the errno of the write that failed.
  int out_error() const { return out_error_.load(); }

 private:
  // 0, or the errno of the failure.
  static int Write(std::FILE* stream, std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    return WriteText(stream, text);
  }

  void EraseStatus() {
    if (!status_.empty()) {
      std::string blank(DisplayWidth(status_) + 2, ' ');
      blank.front() = '\r';
      blank.back() = '\r';
      WriteText(stderr, blank);
    }
  }
  void DrawStatus() {
    if (!status_.empty()) {
      WriteText(stderr, status_);
    }
  }

  std::mutex mutex_;
  std::atomic<int> out_error_{0};
  std::string status_;  // under mutex_
};

}  // namespace tickwell::cli
