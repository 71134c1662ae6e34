#include <windows.h>

#include "cli/serial_open_hint.h"
#include "messages/translate.h"

namespace tickwell::cli {

std::string SerialOpenHint(int cause, const std::string&) {
  // A COM port is opened without sharing.
  return cause == ERROR_ACCESS_DENIED ? Tr("; another program may have the port open") : "";
}

}  // namespace tickwell::cli
