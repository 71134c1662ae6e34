#include "protocol/model_tables.h"

#include <array>

namespace tickwell {
namespace {

constexpr std::array<const char*, 15> kModelNames = {
    "(0)",    "KX-101", "KX-102", "KX-103", "KX-104", "(5)",    "(6)",    "(7)",
    "KX-108", "(9)",    "(10)",   "(11)",   "(12)",   "KX-213", "KX-214",
};
constexpr std::array<const char*, 3> kExtendedNames = {"(EX0)", "KX-301", "KX-302"};
constexpr std::array<int, 9> kOutputCounts = {0, 5, 0, 3, 5, 0, 0, 0, 2};

// "(<prefix><code>)" for a code without a name. Appended piece by piece: GCC 12 warns falsely
// (-Wrestrict) on a literal prepended to a temporary string at -O3.
std::string UnnamedCode(const char* prefix, int code) {
  std::string name = "(";
  name += prefix;
  name += std::to_string(code);
  name += ')';
  return name;
}

}  // namespace

std::string ModelDisplayName(int model_code, int extended_model_code) {
  if (static_cast<unsigned>(model_code) > kModelWithExtendedCode) {
    return UnnamedCode("", model_code);
  }
  if (model_code == kModelWithExtendedCode) {
    if (static_cast<unsigned>(extended_model_code) < kExtendedNames.size()) {
      return kExtendedNames[extended_model_code];
    }
    return UnnamedCode("EX", extended_model_code);
  }
  return kModelNames[model_code];
}

int OutputCountForModel(int model_code) {
  // Codes without an entry, the later models among them, have no timed outputs we know of.
  if (static_cast<unsigned>(model_code) >= kOutputCounts.size()) {
    return 0;
  }
  return kOutputCounts[model_code];
}

}  // namespace tickwell
