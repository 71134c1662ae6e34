#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/kit/backend.h"

namespace tickwell::kit::memory {

struct ControlState {
  ControlKind kind = ControlKind::kText;
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  int limit = 0;  // 0: no limit set
  std::vector<std::string> items;
  int selection = -1;
  bool marquee = false;
  int marquee_interval = 0;
};

// A backend without a window, for tests. The thread that runs the dialog is its UI thread and
// works through a queue, as a toolkit's event loop does: input from the test and calls from
// workers are handled there in order. It keeps every control's state, an ordered log of the
// operations, and the texts of the message boxes, which are dismissed at once.
class MemoryBackend final : public Backend {
 public:
  MemoryBackend() = default;

  // Input, from any thread, handled in order on the UI thread as a person's input would be.
  // Input to a control that is disabled or hidden is lost, as it is on a screen.
  void Click(int id);                          // push button, check box or radio button
  void Type(int id, const std::string& text);  // replaces an edit's text
  void Choose(int id, int index);              // picks an entry of a drop-down list
  void Key(int focus_id, int key);             // a key-down with the focus on focus_id
  // Waits until the input queued before it has been handled; false after the limit.
  bool Sync(std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Inspection, from any thread.
  ControlState State(int id) const;
  std::vector<std::string> Log() const;
  std::vector<std::string> MessageBoxes() const;
  std::string LastCaption() const;
  bool Running() const;
  // Control operations that reached the backend off the UI thread; the kit must keep this 0.
  int OffThreadCalls() const;
  // Called on the UI thread when a message box is shown, before it is dismissed.
  void OnMessageBox(std::function<void(const std::string&)> observer);

  // Backend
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
  void CheckUiThread();            // with mutex_ held
  ControlState& At(int id);        // with mutex_ held; UI thread
  void Record(std::string entry);  // with mutex_ held
  bool Accepts(int id);            // takes input: enabled and visible
  void SendInput(std::function<void()> input);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, ControlState> controls_;
  std::vector<int> order_;  // template order, for radio groups
  std::map<int, bool> group_starts_;
  std::vector<std::string> log_;
  std::vector<std::string> boxes_;
  std::string last_caption_;
  std::function<void(const std::string&)> box_observer_;

  std::deque<std::function<void()>> queue_;
  std::thread::id ui_thread_;
  bool running_ = false;
  bool quit_ = false;
  int result_ = 0;
  Dialog* dialog_ = nullptr;
  int off_thread_calls_ = 0;
};

}  // namespace tickwell::kit::memory
