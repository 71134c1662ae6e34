/*
 * Turns calls on a control wrapper into backend calls that carry the control's ID. Each of them
 * first asks UiBackend, which aborts off the UI thread and gives null after the dialog has ended,
 * so a late setter does nothing and a late getter returns a neutral value. A wrapper must be bound
 * by DataExchange::Control before its first use, as dialog_ is null until then.
 */
#include "ui/kit/controls.h"

#include <cstdio>
#include <cstdlib>

#include "ui/kit/dialog.h"

namespace tickwell::kit {

Backend* Control::UiBackend() const {
  // This comes before the ended check, so a call from the wrong thread aborts even after the
  // dialog has ended.
  if (!dialog_->backend().OnUiThread()) {
    // A worker must hand its steps to the UI thread whole (Dialog::Run); a control touched from
    // another thread would let operator input land in the middle of a step.
    std::fprintf(stderr, "control %d used off the UI thread\n", id_);
    std::abort();
  }
  return dialog_->ended() ? nullptr : &dialog_->backend();
}

std::string Control::GetWindowText() const {
  Backend* backend = UiBackend();
  return backend != nullptr ? backend->Text(id_) : std::string();
}

void Control::SetWindowText(const std::string& text) const {
  if (Backend* backend = UiBackend()) {
    backend->SetText(id_, text);
  }
}

void Control::EnableWindow(bool enabled) const {
  if (Backend* backend = UiBackend()) {
    backend->Enable(id_, enabled);
  }
}

void Control::ShowWindow(bool visible) const {
  if (Backend* backend = UiBackend()) {
    backend->Show(id_, visible);
  }
}

void Edit::LimitText(int characters) const {
  if (Backend* backend = UiBackend()) {
    backend->LimitText(id_, characters);
  }
}

bool Button::IsChecked() const {
  Backend* backend = UiBackend();
  return backend != nullptr && backend->Checked(id_);
}

void Button::SetCheck(bool checked) const {
  if (Backend* backend = UiBackend()) {
    backend->SetChecked(id_, checked);
  }
}

void ComboBox::ResetContent() const {
  if (Backend* backend = UiBackend()) {
    backend->ResetContent(id_);
  }
}

void ComboBox::AddString(const std::string& text) const {
  if (Backend* backend = UiBackend()) {
    backend->AddString(id_, text);
  }
}

void ComboBox::SetCurSel(int index) const {
  if (Backend* backend = UiBackend()) {
    backend->SetCurSel(id_, index);
  }
}

int ComboBox::GetCurSel() const {
  // After the end the answer is the same -1 that the backend gives without a selection, so callers
  // handle both cases alike.
  Backend* backend = UiBackend();
  return backend != nullptr ? backend->CurSel(id_) : kNoSelection;
}

void ProgressBar::SetMarquee(bool on, int interval_ms) const {
  if (Backend* backend = UiBackend()) {
    backend->SetMarquee(id_, on, interval_ms);
  }
}

}  // namespace tickwell::kit
