/*
 * Holds a constant dialog description with a single text control, shared by the tests that include
 * it; being inline, the constants are one object across the whole program.
 */
#pragma once

#include <array>

#include "ui/kit/dialog_template.h"

namespace tickwell::test {

// The smallest dialog a kit test needs: one label.
inline constexpr int kOneLabel = 100;
inline constexpr std::array<kit::ControlTemplate, 1> kOneLabelControls = {
    {{.id = kOneLabel,
      .kind = kit::ControlKind::kText,
      .text = "",
      .x = 0,
      .y = 0,
      .width = 10,
      .height = 8}}};
// Refers to kOneLabelControls, which is therefore defined first. The label, 10 by 8 at the corner,
// fits inside the 20 by 20 dialog.
inline const kit::DialogTemplate kOneLabelTemplate{.id = 1,
                                                   .caption = "kit",
                                                   .font_points = 9,
                                                   .font_face = "",
                                                   .width = 20,
                                                   .height = 20,
                                                   .icon_id = 0,
                                                   .controls = kOneLabelControls};

}  // namespace tickwell::test
