/*
 * Asks the C library about standard output and the locale's character set.
 */
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "sim/terminal.h"

namespace tickwell::sim {

bool OutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool TerminalTakesUtf8() {
  // Until this call the program is in the "C" locale, and nl_langinfo would not reflect the user's
  // environment.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace tickwell::sim
