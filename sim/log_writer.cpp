#include "sim/log_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/descriptor_copy.h"

namespace tickwell::sim {
namespace {

// False when the reader has gone.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Moves from below the footer that is drawn to its first line and erases from there down.
std::string EraseFooter(size_t lines) {
  return lines == 0 ? std::string() : "\r\x1b[" + std::to_string(lines) + "A\x1b[J";
}

}  // namespace

LogWriter::LogWriter(int fd)
    : backlog_(std::make_shared<Backlog>(CopyDescriptor(fd))),
      thread_(&LogWriter::Drain, backlog_) {}

LogWriter::~LogWriter() {
  std::unique_lock lock(backlog_->mutex);
  backlog_->closing = true;
  backlog_->changed.notify_all();
  const bool finished =
      backlog_->changed.wait_for(lock, kLogFinishWait, [this] { return backlog_->finished; });
  lock.unlock();
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();  // blocked in a write nobody takes; the process is ending
  }
}

void LogWriter::Write(std::string_view line) {
  std::lock_guard lock(backlog_->mutex);
  if (backlog_->reader_gone) {
    return;
  }
  // Once one line is dropped, so are the next until the backlog is taken: the count then stands
  // where the lines are missing.
  if (backlog_->dropped > 0 || backlog_->lines.size() + line.size() + 1 > kMaxLogBacklogBytes) {
    ++backlog_->dropped;
    return;
  }
  backlog_->lines += line;
  backlog_->lines += '\n';
  backlog_->changed.notify_all();
}

void LogWriter::SetFooter(std::string lines) {
  std::lock_guard lock(backlog_->mutex);
  backlog_->footer = std::move(lines);
  backlog_->footer_changed = true;
  backlog_->changed.notify_all();
}

void LogWriter::Drain(const std::shared_ptr<Backlog>& backlog) {
  size_t footer_drawn = 0;  // lines of the footer on the screen
  std::unique_lock lock(backlog->mutex);
  while (!backlog->reader_gone) {
    backlog->changed.wait(lock, [&] {
      return !backlog->lines.empty() || backlog->dropped > 0 || backlog->footer_changed ||
             backlog->closing;
    });
    if (backlog->lines.empty() && backlog->dropped == 0 && !backlog->footer_changed) {
      break;  // closing, with everything written
    }
    // One write for all of it, so that the footer does not flicker.
    std::string text = EraseFooter(footer_drawn) + std::exchange(backlog->lines, {});
    if (const uint64_t dropped = std::exchange(backlog->dropped, 0)) {
      text += "dropped " + std::to_string(dropped) + " lines\n";
    }
    text += backlog->footer;
    footer_drawn =
        static_cast<size_t>(std::count(backlog->footer.begin(), backlog->footer.end(), '\n'));
    backlog->footer_changed = false;
    lock.unlock();
    const bool written = WriteAll(backlog->fd.get(), text);
    lock.lock();
    backlog->reader_gone = !written;
  }
  backlog->lines.clear();
  backlog->finished = true;
  backlog->changed.notify_all();
}

}  // namespace tickwell::sim
