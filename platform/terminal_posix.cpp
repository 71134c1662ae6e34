/*
 * Asks isatty about standard error; a closed or redirected stream gives false.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace tickwell {

bool StandardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace tickwell
