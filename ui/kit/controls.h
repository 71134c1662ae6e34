#pragma once

#include <string>

namespace tickwell::kit {

class Backend;
class Dialog;
class DataExchange;

// A wrapper for one control of a dialog, reached by its ID. UI thread only: a worker hands its
// steps to the UI thread whole, through Dialog::Run. Once the dialog has ended, calls do nothing.
class Control {
 public:
  int id() const { return id_; }
  std::string GetWindowText() const;
  void SetWindowText(const std::string& text) const;
  void EnableWindow(bool enabled) const;
  void ShowWindow(bool visible) const;

 protected:
  // The backend, or null once the dialog has ended; stops the program off the UI thread.
  Backend* UiBackend() const;

  Dialog* dialog_ = nullptr;
  int id_ = 0;

 private:
  friend class DataExchange;
};

class StaticText : public Control {};

class Edit : public Control {
 public:
  void LimitText(int characters) const;
};

// Push button, check box or radio button.
class Button : public Control {
 public:
  bool IsChecked() const;
  void SetCheck(bool checked) const;
};

class ComboBox : public Control {
 public:
  static constexpr int kNoSelection = -1;
  void ResetContent() const;
  void AddString(const std::string& text) const;
  void SetCurSel(int index) const;
  int GetCurSel() const;
};

class ProgressBar : public Control {
 public:
  // Marquee style; interval 0 takes the control's default animation speed.
  void SetMarquee(bool on, int interval_ms) const;
};

}  // namespace tickwell::kit
