#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

extern char** environ;

namespace tickwell::test {
namespace {

// Bounds only a hang: the slowest case waits out a few exchange budgets.
constexpr auto kRunLimit = std::chrono::seconds(60);
// Longer than any line the program writes.
constexpr int kLongestLine = 256;

// Appends what one read of fd gives; false at its end.
bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  // An error counts as the end too: on Linux a pty's controller gives EIO, not 0, once the
  // terminal end is closed everywhere.
  if (got <= 0) {
    return false;
  }
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

// A pty's two ends, the terminal end in raw mode so that what the program writes comes as it is.
bool OpenRawPty(UniqueFd& controller, UniqueFd& terminal) {
  controller = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  // The terminal end cannot be opened until it is granted and unlocked. O_NOCTTY keeps it from
  // becoming the test's own controlling terminal.
  if (!controller || ::grantpt(controller.get()) != 0 || ::unlockpt(controller.get()) != 0) {
    return false;
  }
  terminal = UniqueFd(::open(::ptsname(controller.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios mode{};
  if (!terminal || ::tcgetattr(terminal.get(), &mode) != 0) {
    return false;
  }
  ::cfmakeraw(&mode);
  return ::tcsetattr(terminal.get(), TCSANOW, &mode) == 0;
}

}  // namespace

std::vector<std::string> CliRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream stream(out);
  // A last line without a line break is still returned, and empty output gives no lines.
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

CliProcess::CliProcess(const std::vector<std::string>& args, CliOutput output, CliError error,
                       CliInput input) {
  int out_ends[2];
  int err_ends[2];
  if (::pipe2(out_ends, O_CLOEXEC) != 0 || ::pipe2(err_ends, O_CLOEXEC) != 0) {
    return;
  }
  UniqueFd out_write(out_ends[1]);
  UniqueFd err_write(err_ends[1]);
  out_ = UniqueFd(out_ends[0]);
  err_ = UniqueFd(err_ends[0]);
  if (error == CliError::kTerminal && !OpenRawPty(err_, err_write)) {
    return;
  }
  UniqueFd in_read;
  if (input == CliInput::kPipe) {
    int in_ends[2];
    if (::pipe2(in_ends, O_CLOEXEC) != 0) {
      return;
    }
    in_read = UniqueFd(in_ends[0]);
    in_ = UniqueFd(in_ends[1]);
  } else if (input == CliInput::kTerminal) {
    in_ = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!in_ || ::grantpt(in_.get()) != 0 || ::unlockpt(in_.get()) != 0) {
      return;
    }
  }
  const std::string terminal = input == CliInput::kTerminal ? ::ptsname(in_.get()) : "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (input == CliInput::kPipe) {
    posix_spawn_file_actions_adddup2(&actions, in_read.get(), STDIN_FILENO);
  } else if (input == CliInput::kTerminal) {
    // A session of its own, whose leader's first terminal opened becomes its controlling one,
    // with the program in its foreground.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal.c_str(), O_RDWR, 0);
  }
  switch (output) {
    case CliOutput::kSmallPipe:
      ::fcntl(out_write.get(), F_SETPIPE_SZ, ::getpagesize());
      [[fallthrough]];
    case CliOutput::kPipe:
      posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
      break;
    case CliOutput::kDevFull:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case CliOutput::kClosed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case CliOutput::kWithError:
      posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDOUT_FILENO);
      break;
  }
  if (error == CliError::kClosed) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  }
  std::vector<std::string> all{TICKWELL_CLI_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

CliProcess::~CliProcess() {
  // Still set when Wait has not reaped the child. The test also matters because kill with -1 would
  // signal every process it may.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void CliProcess::Signal(int number) {
  ::kill(pid_, number);
}

void CliProcess::Type(const std::string& bytes) {
  EXPECT_EQ(::write(in_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

bool CliProcess::Ended() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

// out_taken_ marks how much of run_.out has been handed out. With "a\nb" read, it returns "a" and
// moves to 2; "b" stays until its line break comes. An empty result can be a blank line, the time
// limit or the end of the output.
std::string CliProcess::ReadOutLine(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const size_t end = run_.out.find('\n', out_taken_); end != std::string::npos) {
      std::string line = run_.out.substr(out_taken_, end - out_taken_);
      out_taken_ = end + 1;
      return line;
    }
    // Rounded up, so that 0.4 ms left waits 1 ms and is not taken for a limit already passed.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{.fd = out_.get(), .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0 ||
        !ReadSome(out_.get(), run_.out)) {
      return {};
    }
  }
}

void CliProcess::CloseOut() {
  out_.Reset();
}

bool CliProcess::OutStuck() const {
  int waiting = 0;
  const int size = ::fcntl(out_.get(), F_GETPIPE_SZ);
  // True when less than a longest line's room is left: in a 4096-byte pipe, from 3841 waiting
  // bytes on.
  return ::ioctl(out_.get(), FIONREAD, &waiting) == 0 && size > 0 && waiting > size - kLongestLine;
}

CliRun CliProcess::Wait() {
  if (pid_ <= 0) {
    return {};
  }
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  // Both streams are watched together; reading one to its end first could leave the child blocked
  // on the other, full one.
  pollfd fds[2] = {{out_.get(), POLLIN, 0}, {err_.get(), POLLIN, 0}};
  std::string* texts[2] = {&run_.out, &run_.err};
  bool killed = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid_, SIGKILL);
      killed = true;
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) {
      // An interrupted poll is tried again, and the deadline still bounds the loop.
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, as a hang-up may come without POLLIN; the read then finds the
      // end. poll skips an fd of -1.
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !ReadSome(fds[i].fd, *texts[i])) {
        fds[i].fd = -1;
      }
    }
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // The number may be reused once reaped, so the destructor must not signal it.
  pid_ = -1;
  // -1 stands for a child ended by a signal or by the time limit.
  run_.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run_;
}

CliRun RunCli(const std::vector<std::string>& args) {
  return CliProcess(args).Wait();
}

}  // namespace tickwell::test
