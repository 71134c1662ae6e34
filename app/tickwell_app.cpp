#include "app/tickwell_app.h"

#include <wx/msgdlg.h>

#include "link/gateway_link.h"
#include "platform/program_name.h"
#include "platform/socket_startup.h"
#include "platform/udev_device_source.h"
#include "res/icons.h"
#include "ui/control_ids.h"
#include "ui/kit/wx/wx_backend.h"
#include "ui/tickwell_dlg.h"

namespace tickwell {
namespace {

constexpr char kSocketStartupFailed[] = "Windows ソケットの初期化に失敗しました。";

// The one link of the process: it exists before the dialog and is closed at exit.
GatewayLink process_link;

}  // namespace

bool CTickwellApp::OnInit() {
  if (!wxApp::OnInit()) {
    return false;
  }
  if (!StartSocketLibrary()) {
    wxMessageBox(wxString::FromUTF8(kSocketStartupFailed), wxString::FromUTF8(ProgramName()),
                 wxOK | wxICON_WARNING);
    exit_code_ = 1;
    return true;
  }
  kit::wx::WxBackend backend({{kIconId, ProgramIconPictures()}});
  UdevDeviceSource devices;
  CTickwellDlg dialog(backend, process_link, devices);
  dialog.DoModal();
  return true;
}

}  // namespace tickwell

wxIMPLEMENT_APP(tickwell::CTickwellApp);
