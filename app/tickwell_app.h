#pragma once

#include <wx/app.h>

#include <vector>

#include "platform/device_source.h"

namespace tickwell {

// The application: starts sockets, runs the main dialog modally and ends when it ends. The
// modal dialog's loop is the only one.
class CTickwellApp : public wxApp {
 public:
  // given_ports: serial ports offered beside the system's own.
  explicit CTickwellApp(std::vector<DeviceRecord> given_ports);

  bool OnInit() override;
  int OnRun() override { return exit_code_; }

 private:
  std::vector<DeviceRecord> given_ports_;
  int exit_code_ = 0;
};

}  // namespace tickwell
