#pragma once

#include <span>
#include <vector>

namespace tickwell {

// The program's icon as PNG pictures, 16 by 16 and 32 by 32 pixels, 16 colours each.
std::vector<std::span<const unsigned char>> ProgramIconPictures();

}  // namespace tickwell
