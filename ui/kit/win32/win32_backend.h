#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "ui/kit/backend.h"

namespace tickwell::kit::win32 {

// The kit on Win32: the dialog is the program's own template resource, run modally with
// DialogBoxParamW; controls are reached by ID through the W functions, with UTF-8 on the kit's
// side. Only the UI thread touches the window: Post queues a call and wakes the dialog with a
// private message.
class Win32Backend final : public Backend {
 public:
  // What the application hears of the dialog's window: that it is made, before the dialog's
  // start-up, and each device-change message, with its event and data as the window received
  // them. Either may be empty.
  struct WindowEvents {
    std::function<void(void* window)> made;
    std::function<void(uintptr_t event, intptr_t data)> device_change;
  };

  // Made on the UI thread.
  explicit Win32Backend(WindowEvents events);
  ~Win32Backend() override;

  int RunModal(Dialog& dialog, const DialogTemplate& dialog_template) override;
  void EndModalLoop(int result) override;
  bool OnUiThread() const override;
  void Post(std::function<void()> call) override;

  std::string Text(int id) override;
  void SetText(int id, const std::string& text) override;
  void Enable(int id, bool enabled) override;
  void Show(int id, bool visible) override;
  bool Checked(int id) override;
  void SetChecked(int id, bool checked) override;
  void LimitText(int id, int characters) override;
  void ResetContent(int id) override;
  void AddString(int id, const std::string& text) override;
  void SetCurSel(int id, int index) override;
  int CurSel(int id) override;
  void SetMarquee(int id, bool on, int interval_ms) override;
  void SetIcon(int icon_id, bool large) override;
  void MessageBox(const std::string& text, const std::string& caption) override;

 private:
  friend struct WindowProcedures;

  void* Item(int id) const;
  void RunPosted();
  void End(int result);
  bool OnPaint();
  void Animate(int id);
  void* OnQueryDragIcon() const { return icon_; }
  // The window's icons at the sizes of its new DPI, after it has moved to the rectangle the
  // system suggests for it.
  void OnDpiChanged(int dpi, const void* suggested_rect);
  // Icon icon_id at the system's large or small size for dpi, loaded once.
  void* IconAt(int icon_id, bool large, int dpi);
  void SetIcons(int dpi);

  const WindowEvents events_;
  std::atomic<unsigned long> ui_thread_;
  std::atomic<void*> window_ = nullptr;  // the dialog while it exists; workers post to it
  Dialog* dialog_ = nullptr;
  bool finished_ = false;
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  std::map<std::pair<int, int>, void*> icons_;  // loaded icons by resource ID and size
  int icon_ids_[2] = {0, 0};  // the small and the large icon's resource IDs; 0: not set
  struct Marquee {
    bool on = false;
    int interval_ms = 0;
  };
  std::map<int, Marquee> marquees_;  // by control ID, once made a marquee
  void* icon_ = nullptr;             // the icon set as large: drawn while minimised, and dragged
  int open_message_boxes_ = 0;
  int pending_end_ = -1;  // an end that waits for the message boxes to close; -1: none
  struct ParkedFocus {
    int id = 0;              // the disabled control the keyboard belongs to; 0: none
    void* holder = nullptr;  // where it went, nowhere if no other control could take it
  };
  ParkedFocus parked_focus_;  // UI thread only
};

}  // namespace tickwell::kit::win32
