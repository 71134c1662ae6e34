#pragma once

#include <span>

#include "ui/kit/dialog_template.h"

namespace tickwell::kit::wx {

// Pixels per dialog unit, horizontally and vertically.
struct DialogUnits {
  double x;
  double y;
};

// What a control needs to show its text whole; 0 where any size will do.
struct NeededSize {
  int width;
  int height;
};

// Dialog units from the font's base units (average character width, character height), as a
// dialog template means them, enlarged just enough that every control gets the room it needs.
// needed[i] belongs to controls[i].
DialogUnits FitDialogUnits(int base_width, int base_height,
                           std::span<const ControlTemplate> controls,
                           std::span<const NeededSize> needed);

}  // namespace tickwell::kit::wx
