// tickwell-probe: what a Wine test needs beside the real program, done from outside it as a
// person's system would: present a serial port device, send the system's device-change message,
// and read what the program's windows show.
//
//   tickwell-probe add-port NAME DESCRIPTION COMn   a present port device named "NAME (COMn)"
//                                                   with a COM port interface, whose path it
//                                                   prints
//   tickwell-probe remove-port COMn                 removes the devices of that port
//   tickwell-probe device-change arrival|removal COMn
//                                                   sends the ports' broadcast of it to every
//                                                   window titled "Tickwell"
//   tickwell-probe interface-change arrival|removal PATH
//                                                   sends the COM port interface's notification
//                                                   of it, likewise
//   tickwell-probe windows                          every dialog window titled "Tickwell", then
//                                                   its controls, one line each:
//     KIND ID CLASS ENABLED VISIBLE CHECKED ICON X,Y,WIDTH,HEIGHT TEXT (tab-separated; KIND
//     is window or control, ICON is 1 for a static control that holds an icon, the rectangle is
//     on the screen, a combo box's TEXT is its items, each followed by "|", then the selected
//     index; a backslash, tab, carriage return or line feed of a TEXT is written as \\, \t, \r
//     or \n)
#include <windows.h>
// The device set-up interface and the device-change events build on <windows.h>; the class
// GUIDs are defined here, not only declared.
#include <dbt.h>
#include <devguid.h>
#include <initguid.h>
#include <setupapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/wide_text_win32.h"

namespace {

constexpr wchar_t kTitle[] = L"Tickwell";
constexpr UINT kReplyLimitMs = 2000;

std::wstring Wide(const char* text) {
  return tickwell::WideFromUtf8(text);
}

int Fail(const char* what) {
  std::fprintf(stderr, "tickwell-probe: %s failed, error %lu\n", what, ::GetLastError());
  return 1;
}

bool SetText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, const std::wstring& text) {
  return ::SetupDiSetDeviceRegistryPropertyW(
             set, &device, property, reinterpret_cast<const BYTE*>(text.c_str()),
             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) != FALSE;
}

// The path of a device's COM port interface, made for it.
std::wstring NewComPortInterface(HDEVINFO set, SP_DEVINFO_DATA& device) {
  SP_DEVICE_INTERFACE_DATA port_interface{};
  port_interface.cbSize = sizeof port_interface;
  if (!::SetupDiCreateDeviceInterfaceW(set, &device, &GUID_DEVINTERFACE_COMPORT, nullptr, 0,
                                       &port_interface)) {
    return {};
  }
  DWORD size = 0;
  ::SetupDiGetDeviceInterfaceDetailW(set, &port_interface, nullptr, 0, &size, nullptr);
  std::vector<char> buffer(std::max<DWORD>(size, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)));
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
  detail->cbSize = sizeof *detail;
  if (!::SetupDiGetDeviceInterfaceDetailW(set, &port_interface, detail, size, nullptr, nullptr)) {
    return {};
  }
  return detail->DevicePath;
}

// As a port driver leaves it: a registered device of the ports class with a friendly name that
// ends in "(COMn)", a description, the port's name in the device's own key, and its COM port
// interface.
int AddPort(const std::wstring& name, const std::wstring& description, const std::wstring& port) {
  const HDEVINFO set = ::SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
  if (set == INVALID_HANDLE_VALUE) {
    return Fail("SetupDiCreateDeviceInfoList");
  }
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  int status = 0;
  if (!::SetupDiCreateDeviceInfoW(set, L"PORTS", &GUID_DEVCLASS_PORTS, description.c_str(), nullptr,
                                  DICD_GENERATE_ID, &device)) {
    status = Fail("SetupDiCreateDeviceInfo");
  } else if (!::SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr)) {
    status = Fail("SetupDiRegisterDeviceInfo");
  } else if (!SetText(set, device, SPDRP_FRIENDLYNAME, name + L" (" + port + L")") ||
             !SetText(set, device, SPDRP_DEVICEDESC, description)) {
    status = Fail("SetupDiSetDeviceRegistryProperty");
  } else {
    const HKEY key =
        ::SetupDiCreateDevRegKeyW(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (key == INVALID_HANDLE_VALUE) {
      status = Fail("SetupDiCreateDevRegKey");
    } else {
      ::RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
      ::RegCloseKey(key);
      const std::wstring path = NewComPortInterface(set, device);
      if (path.empty()) {
        status = Fail("SetupDiCreateDeviceInterface");
      } else {
        std::printf("%s\n", tickwell::Utf8FromWide(path).c_str());
      }
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return status;
}

std::wstring PortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
  const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) {
    return {};
  }
  wchar_t name[64] = {};
  DWORD size = sizeof name - sizeof(wchar_t);
  ::RegQueryValueExW(key, L"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size);
  ::RegCloseKey(key);
  return name;
}

int RemovePort(const std::wstring& port) {
  const HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, 0);
  if (set == INVALID_HANDLE_VALUE) {
    return Fail("SetupDiGetClassDevs");
  }
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  int removed = 0;
  for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    if (PortName(set, device) == port && ::SetupDiRemoveDevice(set, &device)) {
      ++removed;
    }
  }
  ::SetupDiDestroyDeviceInfoList(set);
  if (removed == 0) {
    std::fprintf(stderr, "tickwell-probe: no device of %ls\n", port.c_str());
    return 1;
  }
  return 0;
}

std::vector<HWND> DialogWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(
      [](HWND window, LPARAM found) {
        wchar_t title[64] = {};
        wchar_t window_class[16] = {};
        ::GetWindowTextW(window, title, 64);
        ::GetClassNameW(window, window_class, 16);
        if (std::wcscmp(title, kTitle) == 0 && std::wcscmp(window_class, L"#32770") == 0) {
          reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The sender's copy of the event data travels with the message to the receiving process.
int SendDeviceChange(const std::wstring& event, const DEV_BROADCAST_HDR& header) {
  const WPARAM code = event == L"arrival" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
  const std::vector<HWND> windows = DialogWindows();
  for (HWND window : windows) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutW(window, WM_DEVICECHANGE, code, reinterpret_cast<LPARAM>(&header),
                               SMTO_ABORTIFHUNG, kReplyLimitMs, &result)) {
      return Fail("SendMessageTimeout");
    }
  }
  return windows.empty() ? Fail("finding the dialog") : 0;
}

int DeviceChange(const std::wstring& event, const std::wstring& port) {
  std::vector<char> data(sizeof(DEV_BROADCAST_PORT_W) + port.size() * sizeof(wchar_t));
  auto* header = reinterpret_cast<DEV_BROADCAST_PORT_W*>(data.data());
  header->dbcp_size = static_cast<DWORD>(data.size());
  header->dbcp_devicetype = DBT_DEVTYP_PORT;
  std::wmemcpy(header->dbcp_name, port.c_str(), port.size() + 1);
  return SendDeviceChange(event, reinterpret_cast<const DEV_BROADCAST_HDR&>(*header));
}

int InterfaceChange(const std::wstring& event, const std::wstring& path) {
  std::vector<char> data(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + path.size() * sizeof(wchar_t));
  auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(data.data());
  header->dbcc_size = static_cast<DWORD>(data.size());
  header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  header->dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
  std::wmemcpy(header->dbcc_name, path.c_str(), path.size() + 1);
  return SendDeviceChange(event, reinterpret_cast<const DEV_BROADCAST_HDR&>(*header));
}

std::wstring Text(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        kReplyLimitMs, &length);
  return text;
}

// A text on one line of the listing, whatever it holds: a message box's text has line breaks.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void PrintWindow(HWND window, const char* kind, int id) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  wchar_t window_class[64] = {};
  ::GetClassNameW(window, window_class, 64);
  DWORD_PTR checked = 0;
  if (std::wcscmp(window_class, L"Button") == 0) {
    ::SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs, &checked);
  }
  DWORD_PTR icon = 0;
  if (std::wcscmp(window_class, L"Static") == 0) {
    ::SendMessageTimeoutW(window, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs, &icon);
  }
  std::wstring text = Text(window);
  if (std::wcscmp(window_class, L"ComboBox") == 0) {
    // The items, then the selected index.
    DWORD_PTR count = 0;
    DWORD_PTR selected = 0;
    ::SendMessageTimeoutW(window, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs, &count);
    ::SendMessageTimeoutW(window, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs, &selected);
    text.clear();
    for (DWORD_PTR i = 0; i < count; ++i) {
      wchar_t item[512] = {};
      DWORD_PTR length = 0;
      ::SendMessageTimeoutW(window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item),
                            SMTO_ABORTIFHUNG, kReplyLimitMs, &length);
      text += item;
      text += L"|";
    }
    text += std::to_wstring(static_cast<int>(selected));
  }
  const std::string utf8 = Escaped(tickwell::Utf8FromWide(text));
  std::printf("%s\t%d\t%ls\t%d\t%d\t%d\t%d\t%ld,%ld,%ld,%ld\t%s\n", kind, id, window_class,
              ::IsWindowEnabled(window) ? 1 : 0, ::IsWindowVisible(window) ? 1 : 0,
              static_cast<int>(checked), icon != 0 ? 1 : 0, rect.left, rect.top,
              rect.right - rect.left, rect.bottom - rect.top, utf8.c_str());
}

// The dialog's font as the template gives it, at the process's DPI: the controls' own font, which
// another process cannot take from them.
HFONT DialogFont(const std::wstring& face, int points, UINT dpi) {
  return ::CreateFontW(-::MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

int TextWidth(HDC context, const std::wstring& text) {
  SIZE size{};
  ::GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The width a control's text has: its client width, less a check box's or radio button's box and
// an edit's margins.
int TextRoom(HWND control, UINT dpi) {
  RECT client{};
  ::GetClientRect(control, &client);
  wchar_t window_class[64] = {};
  ::GetClassNameW(control, window_class, 64);
  const LONG_PTR kind = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  if (std::wcscmp(window_class, L"Button") == 0 &&
      (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX || kind == BS_AUTORADIOBUTTON ||
       kind == BS_RADIOBUTTON)) {
    return client.right - ::GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi);
  }
  if (std::wcscmp(window_class, L"Edit") == 0) {
    DWORD_PTR margins = 0;
    ::SendMessageTimeoutW(control, EM_GETMARGINS, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs, &margins);
    return client.right - LOWORD(margins) - HIWORD(margins);
  }
  return client.right;
}

// The dialog's layout in pixels at the process's DPI (the prefix's), with the dialog base units
// of its font there, as the dialog manager computes them from the average width of the letters
// and the font's height; then each control's place in the dialog's client area, the width its
// text has and the text's width in that font (0 and 0 without a text).
int Layout(const std::wstring& face, int points) {
  const UINT dpi = ::GetDpiForSystem();
  const HDC context = ::GetDC(nullptr);
  const HFONT font = DialogFont(face, points, dpi);
  const HGDIOBJ previous = ::SelectObject(context, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(context, &metrics);
  const int base_x =
      (TextWidth(context, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  for (HWND window : DialogWindows()) {
    RECT client{};
    ::GetClientRect(window, &client);
    std::printf("dialog\t%u\t%d\t%ld\t%ld\t%ld\n", dpi, base_x, metrics.tmHeight, client.right,
                client.bottom);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
      wchar_t window_class[64] = {};
      ::GetClassNameW(child, window_class, 64);
      std::wstring text = Text(child);
      if (std::wcscmp(window_class, L"ComboBox") == 0) {
        text.clear();  // a drop-down list's selected item, which the window text is not
        DWORD_PTR selected = 0;
        ::SendMessageTimeoutW(child, CB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kReplyLimitMs,
                              &selected);
        wchar_t item[512] = {};
        DWORD_PTR length = 0;
        if (static_cast<int>(selected) >= 0) {
          ::SendMessageTimeoutW(child, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(item),
                                SMTO_ABORTIFHUNG, kReplyLimitMs, &length);
          text = item;
        }
      }
      std::printf("control\t%d\t%ld\t%ld\t%ld\t%ld\t%d\t%d\n", ::GetDlgCtrlID(child), rect.left,
                  rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  text.empty() ? 0 : TextRoom(child, dpi), TextWidth(context, text));
    }
  }
  ::SelectObject(context, previous);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, context);
  std::fflush(stdout);
  return 0;
}

int Windows() {
  for (HWND window : DialogWindows()) {
    PrintWindow(window, "window", 0);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      PrintWindow(child, "control", ::GetDlgCtrlID(child));
    }
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The windows' places and sizes in the screen's own pixels at any DPI.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "add-port" && argc == 5) {
    return AddPort(Wide(argv[2]), Wide(argv[3]), Wide(argv[4]));
  }
  if (command == "remove-port" && argc == 3) {
    return RemovePort(Wide(argv[2]));
  }
  if (command == "device-change" && argc == 4) {
    return DeviceChange(Wide(argv[2]), Wide(argv[3]));
  }
  if (command == "interface-change" && argc == 4) {
    return InterfaceChange(Wide(argv[2]), Wide(argv[3]));
  }
  if (command == "windows" && argc == 2) {
    return Windows();
  }
  if (command == "layout" && argc == 4) {
    return Layout(Wide(argv[2]), std::atoi(argv[3]));
  }
  std::fputs(
      "usage: tickwell-probe add-port NAME DESCRIPTION COMn | remove-port COMn |\n"
      "       device-change arrival|removal COMn | interface-change arrival|removal PATH |\n"
      "       windows | layout FACE POINTS\n",
      stderr);
  return 2;
}
