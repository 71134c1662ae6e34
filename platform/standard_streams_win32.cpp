#include <windows.h>

#include "platform/standard_streams.h"

namespace tickwell {

// A socket is no descriptor on Windows and cannot take a stream's place; only the answer is left.
bool FillMissingStandardStreams() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return output != nullptr && output != INVALID_HANDLE_VALUE;
}

}  // namespace tickwell
