// The commands of tickwell-cli, which the options, the work and the reports all go by.
#pragma once

namespace tickwell::cli {

enum class Command { kIdentify, kRead, kApply, kStart, kStop, kScan, kPorts };

// Whether the command has a CSV form: those that report facts of a node (identify, scan) or its
// settings (read).
inline bool HasCsv(Command command) {
  return command == Command::kIdentify || command == Command::kScan || command == Command::kRead;
}

}  // namespace tickwell::cli
