#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace tickwell::test {

// What a run of tickwell-cli left behind.
struct CliRun {
  int status = -1;  // exit status; -1 when a signal ended it or it was killed for running too long
  std::string out;
  std::string err;

  std::vector<std::string> OutLines() const;
};

// Where the program's standard output goes.
enum class CliOutput {
  kPipe,       // to the test
  kSmallPipe,  // to the test, through a pipe that holds a page
  kDevFull,    // /dev/full, where every write fails
  kClosed,     // nowhere: started without it
  kWithError,  // where standard error goes, as on a terminal that shows both
};

// Where the program's standard error goes.
enum class CliError {
  kPipe,      // to the test
  kClosed,    // nowhere: started without it
  kTerminal,  // to the test, through a pty in raw mode
};

// Where the program's standard input comes from.
enum class CliInput {
  kInherited,  // the test's own
  kPipe,       // a pipe that the test holds open: it never ends
  kTerminal,   // a pty, the program's controlling terminal, in its usual (cooked) mode
};

// tickwell-cli running as a child process.
class CliProcess {
 public:
  explicit CliProcess(const std::vector<std::string>& args, CliOutput output = CliOutput::kPipe,
                      CliError error = CliError::kPipe, CliInput input = CliInput::kInherited);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  void Signal(int number);
  // Bytes to standard input, a pipe or the terminal; "\x03" at the terminal is its Ctrl-C.
  void Type(const std::string& bytes);
  // Whether the program has ended, without waiting and without taking its status.
  bool Ended() const;
  // The next line of standard output, without its end; empty when none comes within limit.
  std::string ReadOutLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The reading end of standard output's pipe, closed: the program's next write finds no reader.
  void CloseOut();
  // Standard output's pipe is all but full: a program with a few more lines to write waits.
  bool OutStuck() const;
  // Waits for the end and collects the rest of both outputs.
  CliRun Wait();

 private:
  pid_t pid_ = -1;
  UniqueFd in_;  // the writing end of standard input's pipe, or the pty's controller
  UniqueFd out_;
  UniqueFd err_;
  CliRun run_;
  size_t out_taken_ = 0;  // bytes of run_.out given out as lines
};

// Runs the program with args and waits for it to end.
CliRun RunCli(const std::vector<std::string>& args);

}  // namespace tickwell::test
