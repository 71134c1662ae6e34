#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/settings_words.h"
#include "protocol/session.h"

namespace tickwell::cli {

enum class Command { kIdentify, kRead, kApply, kStart, kStop, kScan, kPorts };

struct Options {
  Command command = Command::kIdentify;
  std::vector<Endpoint> gateways;  // each --lan, or the one --usb
  std::vector<int> nodes;
  SettingsChange settings;  // apply only
  bool json = false;
  bool verbose = false;
  std::chrono::milliseconds exchange_budget{10000};
};

// What the command line asks for: options to run, or a text to print and an exit status.
struct CommandLine {
  Options options;
  bool run = false;
  int exit_status = 0;  // when not run: 0 for --help and --version, 2 for a usage error
  std::string text;     // the help or version text, or the usage error
};

// Exit statuses of tickwell-cli.
inline constexpr int kExitFine = 0;
inline constexpr int kExitNodeFailed = 1;
inline constexpr int kExitUsage = 2;

// The default budget of one scan exchange: a present node answers in milliseconds.
inline constexpr std::chrono::milliseconds kScanBudget{200};

// args are the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell::cli
