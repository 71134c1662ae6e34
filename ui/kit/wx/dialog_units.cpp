/*
 * Derives pixels per dialog unit from the font, then raises each axis to the largest ratio of
 * needed pixels to template units, so the neediest control sets one scale for the whole dialog.
 */
#include "ui/kit/wx/dialog_units.h"

#include <algorithm>

namespace tickwell::kit::wx {

DialogUnits FitDialogUnits(int base_width, int base_height,
                           std::span<const ControlTemplate> controls,
                           std::span<const NeededSize> needed) {
  DialogUnits units{base_width / 4.0, base_height / 8.0};
  for (size_t i = 0; i < controls.size() && i < needed.size(); ++i) {
    // A zero extent would divide by zero, so it has no say.
    if (controls[i].width > 0) {
      units.x = std::max(units.x, needed[i].width / static_cast<double>(controls[i].width));
    }
    if (controls[i].height > 0) {
      units.y = std::max(units.y, needed[i].height / static_cast<double>(controls[i].height));
    }
  }
  return units;
}

}  // namespace tickwell::kit::wx
