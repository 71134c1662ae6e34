#pragma once

namespace tickwell {

// The application: starts sockets, runs the main dialog modally and ends when it ends. The
// modal dialog's loop is the only one.
class CTickwellApp {
 public:
  // Runs the program; returns false, as there is no loop of the application's own to enter.
  bool InitInstance();
  // 0 when the dialog ran, 1 when sockets could not be started.
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_ = 0;
};

}  // namespace tickwell
