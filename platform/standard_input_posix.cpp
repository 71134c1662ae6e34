#include "platform/standard_input.h"

namespace tickwell {

// POSIX streams make no difference between text and bytes.
void ReadStandardInputAsBytes() {}

}  // namespace tickwell
