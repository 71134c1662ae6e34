#pragma once

#include "ui/kit/dialog_template.h"

namespace tickwell {

// The control table of the main dialog: caption, font, size and every control in tab order.
const kit::DialogTemplate& MainDialogTemplate();

}  // namespace tickwell
