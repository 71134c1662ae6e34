/*
 * Answers from the console API; GetConsoleMode fails when output goes to a file or pipe.
 */
#include <windows.h>

#include "sim/terminal.h"

namespace tickwell::sim {

bool OutputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool TerminalTakesUtf8() {
  return ::GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace tickwell::sim
