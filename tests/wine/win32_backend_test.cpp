// The Win32 backend in a process of its own, on a display: what another process cannot see of a
// window under Wine (its icon handles) and the posted steps of workers around the dialog's end.
#include "ui/kit/win32/win32_backend.h"

#include <windows.h>
// <windows.h> maps this name to its A or W function, which would rename the kit's own.
#undef MessageBox

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "ui/control_ids.h"
#include "ui/control_table.h"
#include "ui/kit/data_exchange.h"
#include "ui/kit/dialog.h"

namespace tickwell {
namespace {

using std::chrono::milliseconds;

// The main dialog's template with nothing of the main dialog's behaviour.
class BareDialog final : public kit::Dialog {
 public:
  BareDialog(kit::Backend& backend, std::function<void(BareDialog&)> on_init)
      : kit::Dialog(backend, MainDialogTemplate()), on_init_(std::move(on_init)) {}
  ~BareDialog() override { JoinWorkers(); }

  using kit::Dialog::MessageBox;
  using kit::Dialog::SetIcon;
  using kit::Dialog::StartWorker;

 protected:
  void DoDataExchange(kit::DataExchange&) override {}
  bool OnInitDialog() override {
    on_init_(*this);
    return true;
  }

 private:
  std::function<void(BareDialog&)> on_init_;
};

HWND DialogWindow() {
  return ::FindWindowW(L"#32770", L"Tickwell");
}

int IconWidth(LRESULT icon) {
  ICONINFO info{};
  if (!::GetIconInfo(reinterpret_cast<HICON>(icon), &info)) {
    return 0;
  }
  BITMAP colour{};
  ::GetObjectW(info.hbmColor, sizeof colour, &colour);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  return colour.bmWidth;
}

// The program's manifest (this test program has the program's resources) makes it aware of each
// monitor's DPI. Wine 8 knows one per-monitor awareness; on Windows it is the second form, in
// which the dialog manager lays a template dialog out anew when its DPI changes.
TEST(Win32Backend, TheProgramIsAwareOfEachMonitorsDpi) {
  EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

// Each icon is the resource's image of its own size at the window's DPI, and follows a change of
// DPI, after which the window has the rectangle the system suggested. The large one is dragged.
TEST(Win32Backend, EachIconIsOfItsSizeAtTheWindowsDpiAndFollowsAChange) {
  kit::win32::Win32Backend backend({});
  const UINT dpi = ::GetDpiForSystem();
  const UINT new_dpi = dpi * 3 / 2;
  RECT suggested{};
  struct Icons {
    int big = 0;
    int small = 0;
    LRESULT dragged = 0;
    LRESULT big_handle = 0;
  } before, after;
  RECT moved{};
  const auto icons = [](HWND window) {
    const LRESULT big = ::SendMessageW(window, WM_GETICON, ICON_BIG, 0);
    return Icons{IconWidth(big), IconWidth(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0)),
                 ::SendMessageW(window, WM_QUERYDRAGICON, 0, 0), big};
  };
  BareDialog dialog(backend, [&](BareDialog& d) {
    d.SetIcon(kIconId, true);
    d.SetIcon(kIconId, false);
    d.Post([&] {
      const HWND window = DialogWindow();
      before = icons(window);
      ::GetWindowRect(window, &suggested);
      suggested = {suggested.left + 10, suggested.top + 20, suggested.right + 110,
                   suggested.bottom + 220};
      ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      after = icons(window);
      ::GetWindowRect(window, &moved);
      d.EndDialog(kit::kIdCancel);
    });
  });
  dialog.DoModal();
  EXPECT_EQ(before.big, ::GetSystemMetricsForDpi(SM_CXICON, dpi));
  EXPECT_EQ(before.small, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  EXPECT_EQ(before.dragged, before.big_handle);
  EXPECT_EQ(after.big, ::GetSystemMetricsForDpi(SM_CXICON, new_dpi));
  EXPECT_EQ(after.small, ::GetSystemMetricsForDpi(SM_CXSMICON, new_dpi));
  EXPECT_EQ(after.dragged, after.big_handle);
  EXPECT_NE(after.big, before.big);
  EXPECT_EQ((std::vector<LONG>{moved.left, moved.top, moved.right, moved.bottom}),
            (std::vector<LONG>{suggested.left, suggested.top, suggested.right, suggested.bottom}));
}

// A control disabled with the keyboard hands it on as Tab would, so that Escape still reaches the
// dialog, and gets it back once enabled, unless the keyboard has been moved on meanwhile. Other
// controls' changes leave the keyboard where it is.
TEST(Win32Backend, ADisabledControlHandsTheKeyboardOnAndGetsItBack) {
  kit::win32::Win32Backend backend({});
  HWND start_stop = nullptr;
  HWND next = nullptr;
  HWND unmoved = nullptr;
  HWND handed_to = nullptr;
  HWND given_back = nullptr;
  HWND moved_to = nullptr;
  HWND kept = nullptr;
  BareDialog dialog(backend, [&](BareDialog& d) {
    d.Post([&] {
      const HWND window = DialogWindow();
      const auto focus_on = [window](HWND control) {
        ::SendMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
      };
      start_stop = ::GetDlgItem(window, kIdStartStop);
      next = ::GetNextDlgTabItem(window, start_stop, FALSE);
      focus_on(start_stop);
      backend.Enable(kIdApplySettings, false);
      backend.Enable(kIdStartStop, true);
      unmoved = ::GetFocus();
      backend.Enable(kIdApplySettings, true);
      backend.Enable(kIdStartStop, false);
      handed_to = ::GetFocus();
      backend.Enable(kIdStartStop, true);
      given_back = ::GetFocus();

      backend.Enable(kIdStartStop, false);
      moved_to = ::GetDlgItem(window, kIdNode);
      focus_on(moved_to);
      backend.Enable(kIdStartStop, true);
      kept = ::GetFocus();
      d.EndDialog(kit::kIdCancel);
    });
  });
  dialog.DoModal();
  ASSERT_NE(next, start_stop);
  ASSERT_NE(moved_to, next);
  EXPECT_EQ(unmoved, start_stop);
  EXPECT_EQ(handed_to, next);
  EXPECT_EQ(given_back, start_stop);
  EXPECT_EQ(kept, moved_to);
}

// The timer messages that reach a window through the thread's message loop.
std::atomic<HWND> timed_window = nullptr;
std::atomic<int> timer_messages = 0;

LRESULT CALLBACK CountTimerMessages(int code, WPARAM remove, LPARAM message) {
  const MSG* msg = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && remove == PM_REMOVE && msg->message == WM_TIMER &&
      msg->hwnd == timed_window.load()) {
    ++timer_messages;
  }
  return ::CallNextHookEx(nullptr, code, remove, message);
}

// The busy bar's marquee runs while it is shown and stops once it is hidden, as the dialog shows
// and hides it, so that an idle window's thread sleeps.
TEST(Win32Backend, AHiddenMarqueeStopsAndAShownOneMoves) {
  constexpr int kBusy = 1051;
  constexpr milliseconds kWatch{500};
  kit::win32::Win32Backend backend({});
  const HHOOK hook =
      ::SetWindowsHookExW(WH_GETMESSAGE, CountTimerMessages, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  int hidden_at_start = -1;
  int shown = -1;
  int hidden_after = -1;
  BareDialog dialog(backend, [&](BareDialog& d) {
    timed_window = ::GetDlgItem(DialogWindow(), kBusy);
    backend.SetMarquee(kBusy, true, 0);
    backend.Show(kBusy, false);
    d.StartWorker(
        [&] {
          const auto watch = [&](const std::function<void()>& then) {
            d.Run([] { timer_messages = 0; });
            std::this_thread::sleep_for(kWatch);
            d.Run(then);
          };
          watch([&] {
            hidden_at_start = timer_messages;
            backend.Show(kBusy, true);
            backend.SetMarquee(kBusy, true, 30);
          });
          watch([&] {
            shown = timer_messages;
            backend.Show(kBusy, false);
          });
          watch([&] { hidden_after = timer_messages; });
          d.EndDialog(kit::kIdCancel);
        },
        ThreadPriority::kNormal);
  });
  dialog.DoModal();
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(hidden_at_start, 0);
  EXPECT_GE(shown, 5);  // at 30 ms, some 16 steps
  EXPECT_EQ(hidden_after, 0);
}

// Workers ask the UI thread for steps as fast as they can while the dialog is ended at a random
// moment: each step runs on the UI thread, and every worker gets out.
TEST(Win32Backend, WorkersStepsEndWithTheDialog) {
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    kit::win32::Win32Backend backend({});
    std::atomic<int> ran = 0;
    std::atomic<int> answered = 0;
    std::atomic<int> off_ui_thread = 0;
    const int end_after_ms = static_cast<int>(random() % 40);
    BareDialog dialog(backend, [&](BareDialog& d) {
      for (int worker = 0; worker < 4; ++worker) {
        d.StartWorker(
            [&] {
              while (d.Query<int>(
                         [&] {
                           off_ui_thread += backend.OnUiThread() ? 0 : 1;
                           return ++ran;
                         },
                         -1) != -1) {
                ++answered;
              }
            },
            ThreadPriority::kNormal);
      }
      d.StartWorker(
          [&d, end_after_ms] {
            std::this_thread::sleep_for(milliseconds(end_after_ms));
            d.EndDialog(kit::kIdCancel);
          },
          ThreadPriority::kNormal);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(dialog.DoModal(), kit::kIdCancel);
    // Wine takes up to 2 s to hide a window when no window manager answers.
    EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(end_after_ms + 6000));
    EXPECT_EQ(dialog.RunningWorkers(), 0);
    EXPECT_EQ(off_ui_thread, 0);
    // A step that ran as the end came may not have been answered.
    EXPECT_LE(answered, ran);
    EXPECT_GE(answered + 4, ran);
  }
}

// A worker's message box is open when the dialog ends: the box closes and the dialog ends.
TEST(Win32Backend, EndingClosesAnOpenMessageBox) {
  kit::win32::Win32Backend backend({});
  std::atomic<bool> box_returned = false;
  BareDialog dialog(backend, [&](BareDialog& d) {
    d.StartWorker(
        [&] {
          d.MessageBox("open when the dialog ends");
          box_returned = true;
        },
        ThreadPriority::kNormal);
    d.StartWorker(
        [&d] {
          // The box is open once the dialog's window is disabled by it.
          while (::IsWindowEnabled(DialogWindow())) {
            std::this_thread::sleep_for(milliseconds(10));
          }
          d.EndDialog(kit::kIdCancel);
        },
        ThreadPriority::kNormal);
  });
  const auto started = std::chrono::steady_clock::now();
  dialog.DoModal();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(box_returned);
}

}  // namespace
}  // namespace tickwell
