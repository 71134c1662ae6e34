#pragma once

#include <string_view>

namespace tickwell {

// The .mo bytes of tickwell-cli's Japanese messages, compiled from po/ja.po.
std::string_view JapaneseCatalogBytes();

}  // namespace tickwell
