#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/standard_input.h"

namespace tickwell {

void ReadStandardInputAsBytes() {
  _setmode(_fileno(stdin), _O_BINARY);
}

}  // namespace tickwell
