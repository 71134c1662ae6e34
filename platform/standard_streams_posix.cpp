#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/standard_streams.h"

namespace tickwell {

bool FillMissingStandardStreams() {
  bool output_present = true;
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1) {
      continue;
    }
    output_present = output_present && stream != STDOUT_FILENO;
    // An open takes the lowest free descriptor, this one: those before it are in place.
    [[maybe_unused]] const int null_device = ::open("/dev/null", O_RDWR);
  }
  return output_present;
}

}  // namespace tickwell
