// How a message shows text that came from outside (a file's bytes, an argument), so that the
// message stays one line that a terminal shows as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tickwell {

// text with every control character (C0, DEL and C1), every byte that is not part of UTF-8,
// and the invisible marks that reorder or break a line (the byte order mark, U+2028, U+2029,
// the bidirectional controls) written as escapes: \r, \n, \t, \xNN for a byte, \uNNNN for a
// character. Other text, Japanese among it, stays as it is. Where the result would pass limit
// characters (an escape counting all of its own), the rest is left out and "..." follows.
std::string ShownText(std::string_view text, size_t limit = std::string_view::npos);

}  // namespace tickwell
