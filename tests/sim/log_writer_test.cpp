// The program's log writer, on a pipe that its reader stops reading.
#include "sim/log_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "platform/unique_fd.h"
#include "tests/sim/peer.h"

namespace tickwell::sim::test {
namespace {

using namespace std::chrono_literals;

class LogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The writer outlives a stuck reader's pipe in one test; as in the program, that must not
    // end the process.
    ::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read_ = UniqueFd(ends[0]);
    write_ = UniqueFd(ends[1]);
    // A small pipe, so that the writer is stuck soon.
    ASSERT_GT(::fcntl(write_.get(), F_SETPIPE_SZ, 4096), 0);
  }

  // Everything until the write end is closed.
  std::string ReadToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kArrivalWait;
    std::string text;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd polled{read_.get(), POLLIN, 0};
      if (::poll(&polled, 1, 100) <= 0) {
        continue;
      }
      const ssize_t n = ::read(read_.get(), buffer, sizeof buffer);
      if (n <= 0) {
        return text;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    ADD_FAILURE() << "the write end stays open";
    return text;
  }

  UniqueFd read_;
  UniqueFd write_;
};

TEST_F(LogWriterTest, DroppedLinesAreCountedWhereTheyAreMissing) {
  constexpr int kLines = 20'000;  // far more than the pipe and the backlog hold
  std::string text;
  std::thread reader;
  auto writer = std::make_unique<LogWriter>(write_.get());
  for (int i = 0; i < kLines; ++i) {
    // Long and short lines in turn: no short one may slip in where a long one was dropped.
    writer->Write(std::to_string(i) + (i % 2 == 0 ? std::string(100, '.') : ""));
  }
  reader = std::thread([&] { text = ReadToEnd(); });
  const auto start_of_end = std::chrono::steady_clock::now();
  writer.reset();
  // A reader that takes everything ends the writer as soon as the backlog is written.
  EXPECT_LT(std::chrono::steady_clock::now() - start_of_end, kLogFinishWait);
  write_.Reset();
  reader.join();

  int next = 0;
  int dropped = 0;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    int count = 0;
    if (std::sscanf(line.c_str(), "dropped %d lines", &count) == 1) {
      EXPECT_GT(count, 0);
      next += count;
      dropped += count;
    } else {
      ASSERT_EQ(std::stoi(line), next) << "after " << dropped << " dropped";
      ++next;
    }
  }
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(next, kLines);
  EXPECT_GT(dropped, 0);
}

TEST_F(LogWriterTest, StuckReaderHoldsUpTheEndForTheFinishWaitOnly) {
  auto writer = std::make_unique<LogWriter>(write_.get());
  for (int i = 0; i < 1000; ++i) {
    writer->Write(std::string(100, 'x'));
  }
  const auto start = std::chrono::steady_clock::now();
  writer.reset();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, kLogFinishWait);
  EXPECT_LT(took, kLogFinishWait + 2s);
}

}  // namespace
}  // namespace tickwell::sim::test
