#pragma once

#include <functional>
#include <string>

#include "ui/kit/dialog_template.h"

namespace tickwell::kit {

class Dialog;

// What a toolkit gives the kit. Control operations are called on the UI thread only; the kit
// brings every call from another thread there.
class Backend {
 public:
  virtual ~Backend() = default;

  // Creates the window from the template, calls dialog.Initialize(), dispatches events until
  // EndModalLoop, calls dialog.Finish(), destroys the window and returns the end result.
  virtual int RunModal(Dialog& dialog, const DialogTemplate& dialog_template) = 0;
  // Ends the running modal loop. Any thread; harmless once the loop has ended.
  virtual void EndModalLoop(int result) = 0;

  virtual bool OnUiThread() const = 0;
  // Runs call on the UI thread, soon; any thread may post.
  virtual void Post(std::function<void()> call) = 0;

  virtual std::string Text(int id) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void Show(int id, bool visible) = 0;
  virtual bool Checked(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual void LimitText(int id, int characters) = 0;
  virtual void ResetContent(int id) = 0;
  virtual void AddString(int id, const std::string& text) = 0;
  virtual void SetCurSel(int id, int index) = 0;
  virtual int CurSel(int id) = 0;  // -1 without a selection
  virtual void SetMarquee(int id, bool on, int interval_ms) = 0;
  virtual void SetIcon(int icon_id, bool large) = 0;
  // Modal, OK only, no icon, owned by the dialog; returns when dismissed.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
};

}  // namespace tickwell::kit
