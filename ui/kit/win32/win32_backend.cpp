#include "ui/kit/win32/win32_backend.h"

#include <windows.h>
// The common controls after <windows.h>, which they build on.
#include <commctrl.h>
// <windows.h> maps these names to its A or W functions, which would rename the kit's own.
#undef MessageBox
#undef GetWindowText
#undef SetWindowText

#include <string>
#include <utility>

#include "platform/wide_text_win32.h"
#include "ui/kit/dialog.h"

namespace tickwell::kit::win32 {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;  // runs the queued calls
constexpr UINT kEndPosted = WM_APP + 2;  // ends the modal loop with the result in wParam

// The backend whose dialog runs; one modal dialog at a time, on the UI thread.
Win32Backend* running_backend = nullptr;

// An icon of the resource at that size: its own image of the size, or the next larger one
// scaled down, which is sharper than a smaller one stretched. Common controls 6 has the call
// from Windows Vista on; mingw-w64's import library lacks it.
HICON LoadIconOfSize(int icon_id, int size) {
  using Loader = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const auto load = reinterpret_cast<Loader>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
  HICON icon = nullptr;
  if (load == nullptr ||
      FAILED(load(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_id), size, size, &icon))) {
    return nullptr;
  }
  return icon;
}

}  // namespace

// The window's procedures: the system calls them, and they hand each message to the backend.
struct WindowProcedures {
  static INT_PTR CALLBACK Dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      auto* backend = reinterpret_cast<Win32Backend*>(lparam);
      ::SetWindowLongPtrW(window, DWLP_USER, lparam);
      backend->window_ = window;
      if (backend->events_.made) {
        backend->events_.made(window);
      }
      backend->dialog_->Initialize();
      // Calls posted before the window was there.
      ::PostMessageW(window, kRunPosted, 0, 0);
      return TRUE;  // the system gives the first control the keyboard
    }
    auto* backend = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (backend == nullptr) {
      return FALSE;
    }
    kit::Dialog& dialog = *backend->dialog_;
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == IDCANCEL) {
          dialog.RouteCancel();  // Escape
        } else if (LOWORD(wparam) == IDOK) {
          dialog.RouteOk();
        } else if (lparam != 0 && HIWORD(wparam) == BN_CLICKED) {
          dialog.RouteClick(LOWORD(wparam));
        }
        return TRUE;
      case WM_CLOSE:
        dialog.RouteCancel();
        return TRUE;
      case WM_PAINT:
        return backend->OnPaint() ? TRUE : FALSE;
      case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(backend->OnQueryDragIcon());
      case WM_DEVICECHANGE:
        if (backend->events_.device_change) {
          backend->events_.device_change(wparam, lparam);
        }
        ::SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
        return TRUE;
      case WM_DPICHANGED:
        backend->OnDpiChanged(LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        // Not handled here: the dialog manager's own handling, which follows, lays the template's
        // controls out anew at the new DPI and gives them its font.
        return FALSE;
      case kRunPosted:
        backend->RunPosted();
        return TRUE;
      case kEndPosted:
        backend->End(static_cast<int>(wparam));
        return TRUE;
      default:
        return FALSE;
    }
  }

  // Keys on their way to the dialog's controls, before the dialog's own keyboard handling, which
  // would take Enter as a press of the focused or default button.
  static LRESULT CALLBACK MessageFilter(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const MSG*>(lparam);
    Win32Backend* backend = running_backend;
    if (code == MSGF_DIALOGBOX && backend != nullptr && message->message == WM_KEYDOWN) {
      const auto window = static_cast<HWND>(backend->window_.load());
      if (window != nullptr && (message->hwnd == window || ::IsChild(window, message->hwnd))) {
        const HWND focus = ::GetFocus();
        const int focus_id = focus != nullptr && focus != window ? ::GetDlgCtrlID(focus) : 0;
        if (backend->dialog_->RouteMessage(
                {Message::Type::kKeyDown, static_cast<int>(message->wParam), focus_id})) {
          return 1;
        }
      }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
};

Win32Backend::Win32Backend(WindowEvents events)
    : events_(std::move(events)), ui_thread_(::GetCurrentThreadId()) {}

// After the window, which uses the icons while it exists.
Win32Backend::~Win32Backend() {
  for (const auto& [key, icon] : icons_) {
    ::DestroyIcon(static_cast<HICON>(icon));
  }
}

int Win32Backend::RunModal(Dialog& dialog, const DialogTemplate& dialog_template) {
  ui_thread_ = ::GetCurrentThreadId();
  dialog_ = &dialog;
  finished_ = false;
  const INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&classes);
  running_backend = this;
  const HHOOK filter = ::SetWindowsHookExW(WH_MSGFILTER, WindowProcedures::MessageFilter, nullptr,
                                           ::GetCurrentThreadId());
  const INT_PTR result =
      ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog_template.id), nullptr,
                        WindowProcedures::Dialog, reinterpret_cast<LPARAM>(this));
  if (filter != nullptr) {
    ::UnhookWindowsHookEx(filter);
  }
  running_backend = nullptr;
  // Without a window (no such template) the dialog still ends the kit's way.
  if (!finished_) {
    dialog.Finish();
  }
  window_ = nullptr;
  {
    std::lock_guard lock(posted_mutex_);
    posted_.clear();
  }
  return result == -1 ? kIdCancel : static_cast<int>(result);
}

void Win32Backend::EndModalLoop(int result) {
  if (void* window = window_.load()) {
    ::PostMessageW(static_cast<HWND>(window), kEndPosted, static_cast<WPARAM>(result), 0);
  }
}

// UI thread. The workers are joined while the window still exists, so none can reach a
// destroyed one.
void Win32Backend::End(int result) {
  if (finished_) {
    return;
  }
  if (open_message_boxes_ > 0) {
    pending_end_ = result;
    // An ended dialog's boxes close at once; the end comes when the last has returned.
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND box, LPARAM owner) {
          if (::GetWindow(box, GW_OWNER) == reinterpret_cast<HWND>(owner)) {
            ::EndDialog(box, IDOK);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(window_.load()));
    return;
  }
  finished_ = true;
  dialog_->Finish();
  ::EndDialog(static_cast<HWND>(window_.load()), result);
}

bool Win32Backend::OnUiThread() const {
  return ::GetCurrentThreadId() == ui_thread_;
}

void Win32Backend::Post(std::function<void()> call) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(call));
  }
  if (void* window = window_.load()) {
    ::PostMessageW(static_cast<HWND>(window), kRunPosted, 0, 0);
  }
}

void Win32Backend::RunPosted() {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard lock(posted_mutex_);
      if (posted_.empty()) {
        return;
      }
      call = std::move(posted_.front());
      posted_.pop_front();
    }
    call();
  }
}

void* Win32Backend::Item(int id) const {
  return ::GetDlgItem(static_cast<HWND>(window_.load()), id);
}

std::string Win32Backend::Text(int id) {
  const auto item = static_cast<HWND>(Item(id));
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

void Win32Backend::SetText(int id, const std::string& text) {
  ::SetWindowTextW(static_cast<HWND>(Item(id)), WideFromUtf8(text).c_str());
}

// A control disabled while it has the keyboard hands it on as Tab would, since the system would
// leave the keyboard with no window, where not even Escape reaches the dialog. It gets it back
// when it is enabled again, unless the user has moved it to another control meanwhile.
void Win32Backend::Enable(int id, bool enabled) {
  const auto window = static_cast<HWND>(window_.load());
  const auto control = static_cast<HWND>(Item(id));
  const bool hands_on = !enabled && control != nullptr && control == ::GetFocus();
  if (hands_on) {
    ::SendMessageW(window, WM_NEXTDLGCTL, 0, FALSE);
  }
  ::EnableWindow(control, enabled ? TRUE : FALSE);
  if (hands_on) {
    parked_focus_ = {id, ::GetFocus()};
  } else if (enabled && parked_focus_.id == id) {
    if (::GetFocus() == parked_focus_.holder) {
      ::SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    }
    parked_focus_ = {};
  }
}

void Win32Backend::Show(int id, bool visible) {
  ::ShowWindow(static_cast<HWND>(Item(id)), visible ? SW_SHOW : SW_HIDE);
  Animate(id);
}

bool Win32Backend::Checked(int id) {
  return ::SendMessageW(static_cast<HWND>(Item(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Backend::SetChecked(int id, bool checked) {
  ::SendMessageW(static_cast<HWND>(Item(id)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED,
                 0);
}

void Win32Backend::LimitText(int id, int characters) {
  ::SendMessageW(static_cast<HWND>(Item(id)), EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void Win32Backend::ResetContent(int id) {
  ::SendMessageW(static_cast<HWND>(Item(id)), CB_RESETCONTENT, 0, 0);
}

void Win32Backend::AddString(int id, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  ::SendMessageW(static_cast<HWND>(Item(id)), CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(wide.c_str()));
}

void Win32Backend::SetCurSel(int id, int index) {
  ::SendMessageW(static_cast<HWND>(Item(id)), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32Backend::CurSel(int id) {
  const LRESULT selected = ::SendMessageW(static_cast<HWND>(Item(id)), CB_GETCURSEL, 0, 0);
  return selected == CB_ERR ? -1 : static_cast<int>(selected);
}

// The template's progress bar gets the marquee style here, when it is first made a marquee.
void Win32Backend::SetMarquee(int id, bool on, int interval_ms) {
  const auto item = static_cast<HWND>(Item(id));
  const LONG_PTR style = ::GetWindowLongPtrW(item, GWL_STYLE);
  if ((style & PBS_MARQUEE) == 0) {
    ::SetWindowLongPtrW(item, GWL_STYLE, style | PBS_MARQUEE);
  }
  marquees_[id] = {.on = on, .interval_ms = interval_ms};
  Animate(id);
}

// A marquee moves only while it is on and can be seen: its timer would wake the window's thread
// many times a second behind a hidden bar.
void Win32Backend::Animate(int id) {
  const auto found = marquees_.find(id);
  if (found == marquees_.end()) {
    return;
  }
  const auto item = static_cast<HWND>(Item(id));
  const bool moving = found->second.on && ::IsWindowVisible(item);
  ::SendMessageW(item, PBM_SETMARQUEE, moving ? TRUE : FALSE,
                 static_cast<LPARAM>(found->second.interval_ms));
}

// Each icon is the resource's image for its own size at the window's DPI, large and small alike.
void Win32Backend::SetIcon(int icon_id, bool large) {
  icon_ids_[large ? 1 : 0] = icon_id;
  SetIcons(static_cast<int>(::GetDpiForWindow(static_cast<HWND>(window_.load()))));
}

void Win32Backend::SetIcons(int dpi) {
  for (const bool large : {false, true}) {
    if (const int icon_id = icon_ids_[large ? 1 : 0]; icon_id != 0) {
      void* icon = IconAt(icon_id, large, dpi);
      if (large) {
        icon_ = icon;
      }
      ::SendMessageW(static_cast<HWND>(window_.load()), WM_SETICON, large ? ICON_BIG : ICON_SMALL,
                     reinterpret_cast<LPARAM>(icon));
    }
  }
}

void* Win32Backend::IconAt(int icon_id, bool large, int dpi) {
  const int size =
      ::GetSystemMetricsForDpi(large ? SM_CXICON : SM_CXSMICON, static_cast<UINT>(dpi));
  void*& icon = icons_[{icon_id, size}];
  if (icon == nullptr) {
    icon = LoadIconOfSize(icon_id, size);
  }
  return icon;
}

// The window's DPI is the last one this message told.
void Win32Backend::OnDpiChanged(int dpi, const void* suggested_rect) {
  const auto& rect = *static_cast<const RECT*>(suggested_rect);
  ::SetWindowPos(static_cast<HWND>(window_.load()), nullptr, rect.left, rect.top,
                 rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetIcons(dpi);
}

void Win32Backend::MessageBox(const std::string& text, const std::string& caption) {
  ++open_message_boxes_;
  ::MessageBoxW(static_cast<HWND>(window_.load()), WideFromUtf8(text).c_str(),
                WideFromUtf8(caption).c_str(), MB_OK);
  --open_message_boxes_;
  if (open_message_boxes_ == 0 && pending_end_ != -1) {
    EndModalLoop(std::exchange(pending_end_, -1));
  }
}

// Minimised, the dialog shows its icon in the middle of its client area.
bool Win32Backend::OnPaint() {
  const auto window = static_cast<HWND>(window_.load());
  if (!::IsIconic(window)) {
    return false;
  }
  PAINTSTRUCT paint;
  const HDC context = ::BeginPaint(window, &paint);
  ::SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
  RECT client;
  ::GetClientRect(window, &client);
  const int size = ::GetSystemMetricsForDpi(SM_CXICON, ::GetDpiForWindow(window));
  const int x = (client.right - client.left - size + 1) / 2;
  const int y = (client.bottom - client.top - size + 1) / 2;
  ::DrawIconEx(context, x, y, static_cast<HICON>(icon_), size, size, 0, nullptr, DI_NORMAL);
  ::EndPaint(window, &paint);
  return true;
}

}  // namespace tickwell::kit::win32
