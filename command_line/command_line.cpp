#include "command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/version_info.h"

namespace tickwell {

bool ParseArguments(CLI::App& app, const std::vector<std::string>& args,
                    CommandLineOutcome& outcome) {
  // CLI11 takes its arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    outcome = {.run = false, .exit_status = 0, .text = app.help()};
    return false;
  } catch (const CLI::CallForVersion& version) {
    outcome = {.run = false, .exit_status = 0, .text = std::string(version.what()) + "\n"};
    return false;
  } catch (const CLI::ParseError& error) {
    RefuseUsage(outcome, error.what());
    return false;
  }
  outcome = {.run = true, .exit_status = 0, .text = {}};
  return true;
}

CLI::Option* AddCount(CLI::App& app, const std::string& name, int& count, const std::string& help,
                      int low, int high) {
  return app.add_option(name, count, help)->type_name("N")->check(CLI::Range(low, high));
}

void AddVersionFlag(CLI::App& app) {
  const VersionNumbers v = ReadProgramVersion();
  std::ostringstream text;
  text << app.get_name() << ' ' << v.major << '.' << v.minor << '.' << v.build << '.' << v.revision;
  app.set_version_flag("--version", text.str());
}

void RefuseUsage(CommandLineOutcome& outcome, std::string what) {
  outcome = {.run = false, .exit_status = kExitUsage, .text = std::move(what)};
}

int EndWithoutRunning(const CommandLineOutcome& outcome, std::string_view program) {
  if (outcome.exit_status == kExitUsage) {
    std::fprintf(stderr, "%.*s: %s (see --help)\n", static_cast<int>(program.size()),
                 program.data(), outcome.text.c_str());
  } else {
    std::fputs(outcome.text.c_str(), stdout);
  }
  return outcome.exit_status;
}

}  // namespace tickwell
