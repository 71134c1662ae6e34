#include "app/tickwell_app.h"

#include <wx/msgdlg.h>

#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "link/gateway_link.h"
#include "messages/user_language.h"
#include "platform/given_ports_source.h"
#include "platform/program_name.h"
#include "platform/socket_startup.h"
#include "platform/udev_device_source.h"
#include "res/icons.h"
#include "res/socket_startup_text.h"
#include "ui/control_ids.h"
#include "ui/kit/wx/wx_backend.h"
#include "ui/tickwell_dlg.h"

namespace tickwell {
namespace {

// The one link of the process: it exists before the dialog and is closed at exit.
GatewayLink process_link;

}  // namespace

CTickwellApp::CTickwellApp(std::vector<DeviceRecord> given_ports)
    : given_ports_(std::move(given_ports)) {}

// The command line is the program's own (see main), so wxApp::OnInit has none to parse.
bool CTickwellApp::OnInit() {
  if (!StartSocketLibrary()) {
    wxMessageBox(wxString::FromUTF8(TICKWELL_SOCKET_STARTUP_FAILED),
                 wxString::FromUTF8(ProgramName()), wxOK | wxICON_WARNING);
    exit_code_ = 1;
    return true;
  }
  kit::wx::WxBackend backend({{kIconId, ProgramIconPictures()}});
  UdevDeviceSource system_devices;
  GivenPortsSource devices(system_devices, std::move(given_ports_));
  CTickwellDlg dialog(backend, process_link, devices);
  dialog.DoModal();
  return true;
}

}  // namespace tickwell

// The options are read before the toolkit starts, so that --help and a bad option need no
// display, and the toolkit is given none of them.
int main(int argc, char** argv) {
  // For the help and the usage errors; the dialog's own texts are its own.
  tickwell::SpeakUserLanguage();
  auto parsed = tickwell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.run) {
    return tickwell::EndWithoutRunning(parsed, tickwell::ProgramName());
  }
  wxDISABLE_DEBUG_SUPPORT();
  wxApp::SetInstance(new tickwell::CTickwellApp(std::move(parsed.options.ports)));
  int toolkit_argc = 1;
  return wxEntry(toolkit_argc, argv);
}
