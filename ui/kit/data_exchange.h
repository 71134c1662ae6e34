#pragma once

#include "ui/kit/controls.h"
#include "ui/kit/dialog_template.h"

namespace tickwell::kit {

class Dialog;

// Binds control wrappers to the controls of the dialog's template.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, const DialogTemplate& dialog_template)
      : dialog_(dialog), template_(dialog_template) {}

  // Throws std::logic_error for an ID that the template does not have.
  void Control(int id, kit::Control& wrapper);

 private:
  Dialog& dialog_;
  const DialogTemplate& template_;
};

}  // namespace tickwell::kit
