#pragma once

#include <string>
#include <vector>

namespace tickwell::test {

// What a run of tickwell-cli left behind.
struct CliRun {
  int status = -1;  // exit status; -1 when it did not end within the limit and was killed
  std::string out;
  std::string err;

  std::vector<std::string> OutLines() const;
};

// Runs the program with args and waits for it to end.
CliRun RunCli(const std::vector<std::string>& args);

}  // namespace tickwell::test
