#pragma once

#include <string>

namespace tickwell {

// The model code whose name comes from the extended model code.
inline constexpr int kModelWithExtendedCode = 15;

// The name shown for a model; model code 15 is named by its extended code.
std::string ModelDisplayName(int model_code, int extended_model_code);

// Timed outputs of a model, 0 to 5. 0 means the model cannot cycle its outputs.
int OutputCountForModel(int model_code);

}  // namespace tickwell
