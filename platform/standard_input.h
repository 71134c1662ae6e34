#pragma once

namespace tickwell {

// Standard input gives its bytes as they are: on Windows the C library reads it as text
// otherwise, ending it at a ^Z byte and taking CR away before LF.
void ReadStandardInputAsBytes();

}  // namespace tickwell
