#pragma once

#include <span>

namespace tickwell::kit {

enum class ControlKind {
  kText,
  kGroupBox,
  kEdit,
  kPushButton,
  kRadioButton,
  kCheckBox,
  kDropDownList,
  kProgressBar,
  kEtchedLine,
};

enum class Align { kLeft, kCenter, kRight };

// One control of a dialog template. Positions and sizes are in dialog units.
struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  bool tab_stop = false;
  bool group = false;        // starts a group (radio buttons)
  bool digits_only = false;  // an edit that takes digits only
  Align align = Align::kLeft;
  bool border = false;
  bool vertical_scroll = false;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int font_points;
  const char* font_face;
  int width, height;  // dialog units
  int icon_id;
  std::span<const ControlTemplate> controls;  // in tab order
};

}  // namespace tickwell::kit
