#include <windows.h>
// <windows.h> maps these names to its A or W functions, which would rename the kit's own.
#undef MessageBox
#undef GetWindowText
#undef SetWindowText

#include <cstdint>
#include <string>

#include "app/tickwell_app_win32.h"
#include "link/gateway_link.h"
#include "platform/program_name.h"
#include "platform/setupdi_device_source_win32.h"
#include "platform/socket_startup.h"
#include "platform/wide_text_win32.h"
#include "res/socket_startup_text.h"
#include "ui/kit/win32/win32_backend.h"
#include "ui/tickwell_dlg.h"

namespace tickwell {
namespace {

// The one link of the process: it exists before the dialog and is closed at exit.
GatewayLink process_link;
// The application, made after the link.
CTickwellApp the_app;

std::wstring ResourceString(UINT id) {
  const wchar_t* text = nullptr;
  const int length =
      ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

bool CTickwellApp::InitInstance() {
  if (!StartSocketLibrary()) {
    ::MessageBoxW(nullptr, ResourceString(TICKWELL_SOCKET_STARTUP_FAILED_ID).c_str(),
                  WideFromUtf8(ProgramName()).c_str(), MB_OK | MB_ICONWARNING);
    exit_code_ = 1;
    return false;
  }
  SetupDiDeviceSource devices;
  kit::win32::Win32Backend backend(
      {.made = [&devices](void* window) { devices.SetWindow(window); },
       .device_change = [&devices](uintptr_t event,
                                   intptr_t data) { devices.OnDeviceChange(event, data); }});
  CTickwellDlg dialog(backend, process_link, devices);
  dialog.DoModal();
  return false;
}

}  // namespace tickwell

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  tickwell::the_app.InitInstance();
  return tickwell::the_app.exit_code();
}
