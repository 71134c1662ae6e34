#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/settings_words.h"
#include "command_line/command_line.h"
#include "protocol/session.h"

namespace tickwell::cli {

struct Options {
  Command command = Command::kIdentify;
  std::vector<Endpoint> gateways;  // each --lan, or the one --usb
  std::vector<int> nodes;
  SettingsChange settings;  // apply only
  bool json = false;
  bool csv = false;
  bool verbose = false;
  bool quiet = false;  // standard error free of notes and of the progress line
  // For standard error: what the command line left out, each without the program's name.
  std::vector<std::string> notes;
  std::chrono::milliseconds exchange_budget{10000};
  // apply: the settings from a file instead of SETTINGS ("-" standard input), or a site's plan
  // instead of the gateways, nodes and SETTINGS; with dry_run nothing is written.
  std::string from_file;
  std::string plan_file;
  bool dry_run = false;
  // read: a round every this often, count rounds or until stopped.
  std::optional<std::chrono::milliseconds> every;
  std::optional<int> count;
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
