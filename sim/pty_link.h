// A symbolic link to the pty's slave device, for as long as the simulator runs: a serial port
// name that stays the same from run to run.
#pragma once

#include <string>

namespace tickwell::sim {

class PtyLink {
 public:
  PtyLink() = default;
  ~PtyLink();
  PtyLink(const PtyLink&) = delete;
  PtyLink& operator=(const PtyLink&) = delete;

  // Makes link point at target. A symbolic link already at link is replaced; anything else
  // there is left alone and refused (EEXIST). Returns 0 or the errno.
  int Make(const std::string& link, const std::string& target);

 private:
  std::string link_;
};

}  // namespace tickwell::sim
