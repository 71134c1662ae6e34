#pragma once

namespace tickwell::kit {

inline constexpr int kKeyReturn = 0x0D;
inline constexpr int kKeyEscape = 0x1B;

// A keyboard message on its way to a control of the dialog.
struct Message {
  enum class Type { kKeyDown };
  Type type;
  int key;
  int control_id;  // the control with the focus, 0 for the dialog itself
};

// Results of a modal dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

}  // namespace tickwell::kit
