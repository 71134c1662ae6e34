// How tickwell-sim --show writes one node's state.
#pragma once

#include <string>
#include <string_view>

#include "sim/node.h"
#include "sim/schedule.h"

namespace tickwell::sim {

struct OutputMarks {
  std::string_view on;
  std::string_view off;
};

inline constexpr OutputMarks kWordMarks{"on", "off"};
inline constexpr OutputMarks kSquareMarks{"\u25A0", "\u25A1"};  // filled and empty squares

// "node 1  model 1  Active  DO1 on  DO2 off  DO3 on  DO4 off  DO5 on"
std::string StatusLine(const Node& node, const Outputs& outputs, const OutputMarks& marks);

}  // namespace tickwell::sim
