#pragma once

#include <wx/app.h>

namespace tickwell {

// The application: starts sockets, runs the main dialog modally and ends when it ends. The
// modal dialog's loop is the only one.
class CTickwellApp : public wxApp {
 public:
  bool OnInit() override;
  int OnRun() override { return exit_code_; }

 private:
  int exit_code_ = 0;
};

}  // namespace tickwell
