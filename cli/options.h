#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/settings_words.h"
#include "command_line/command_line.h"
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
  bool quiet = false;              // standard error free of notes
  std::vector<std::string> notes;  // for standard error: what the command line left out
  std::chrono::milliseconds exchange_budget{10000};
};

using CommandLine = tickwell::CommandLine<Options>;

// Exit statuses of tickwell-cli, beside kExitUsage.
inline constexpr int kExitFine = 0;
inline constexpr int kExitNodeFailed = 1;

// The default budget of one scan exchange: a present node answers in milliseconds.
inline constexpr std::chrono::milliseconds kScanBudget{200};

// args are the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace tickwell::cli
