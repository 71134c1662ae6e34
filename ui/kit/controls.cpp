#include "ui/kit/controls.h"

#include "ui/kit/dialog.h"

namespace tickwell::kit {

std::string Control::GetWindowText() const {
  return dialog_->Query<std::string>([d = dialog_, id = id_] { return d->backend().Text(id); }, {});
}

void Control::SetWindowText(const std::string& text) const {
  dialog_->Run([d = dialog_, id = id_, text] { d->backend().SetText(id, text); });
}

void Control::EnableWindow(bool enabled) const {
  dialog_->Run([d = dialog_, id = id_, enabled] { d->backend().Enable(id, enabled); });
}

void Control::ShowWindow(bool visible) const {
  dialog_->Run([d = dialog_, id = id_, visible] { d->backend().Show(id, visible); });
}

void Edit::LimitText(int characters) const {
  dialog_->Run([d = dialog_, id = id_, characters] { d->backend().LimitText(id, characters); });
}

int Button::GetCheck() const {
  return dialog_->Query<int>(
      [d = dialog_, id = id_] { return d->backend().Checked(id) ? kChecked : kUnchecked; },
      kUnchecked);
}

void Button::SetCheck(int check) const {
  dialog_->Run([d = dialog_, id = id_, check] { d->backend().SetChecked(id, check == kChecked); });
}

void ComboBox::ResetContent() const {
  dialog_->Run([d = dialog_, id = id_] { d->backend().ResetContent(id); });
}

void ComboBox::AddString(const std::string& text) const {
  dialog_->Run([d = dialog_, id = id_, text] { d->backend().AddString(id, text); });
}

void ComboBox::SetCurSel(int index) const {
  dialog_->Run([d = dialog_, id = id_, index] { d->backend().SetCurSel(id, index); });
}

int ComboBox::GetCurSel() const {
  return dialog_->Query<int>([d = dialog_, id = id_] { return d->backend().CurSel(id); },
                             kNoSelection);
}

void ProgressBar::SetMarquee(bool on, int interval_ms) const {
  dialog_->Run(
      [d = dialog_, id = id_, on, interval_ms] { d->backend().SetMarquee(id, on, interval_ms); });
}

}  // namespace tickwell::kit
