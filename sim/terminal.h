// What the program's standard output is connected to.
#pragma once

namespace tickwell::sim {

bool OutputIsTerminal();
// The terminal shows UTF-8, so that marks other than ASCII can be drawn.
bool TerminalTakesUtf8();

}  // namespace tickwell::sim
