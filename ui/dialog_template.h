#pragma once

#include "ui/kit/dialog_template.h"

namespace tickwell {

// The main dialog: caption, font, size and every control in tab order.
const kit::DialogTemplate& TickwellDialogTemplate();

}  // namespace tickwell
