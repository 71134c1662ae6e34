// How every Tickwell program reads its options: with CLI11. --help (and --version where a
// program has one) prints to standard output and exits with 0; a usage error runs nothing and
// is one line "PROGRAM: WHAT (see --help)" on standard error, with exit status 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace tickwell {

inline constexpr int kExitUsage = 2;

// Whether the program runs, and when it does not, what it prints and its exit status.
struct CommandLineOutcome {
  bool run = false;
  int exit_status = 0;  // when not run: 0 for --help and --version, 2 for a usage error
  std::string text;     // the help or version text, or the usage error
};

// A program's command line: the options to run with, or what to print instead.
template <typename Options>
struct CommandLine : CommandLineOutcome {
  Options options;
};

// Parses args, the arguments after the program name, into app's options. False when the
// program is not to run: outcome then holds the help or version text, or the usage error, with
// CLI11's wording said as the programs say theirs where it is known (an unknown option, an
// option given twice, a value missing, two options that exclude each other).
bool ParseArguments(CLI::App& app, const std::vector<std::string>& args,
                    CommandLineOutcome& outcome);

// Takes a whole number from low to high; a refusal names what was given and what is wanted.
CLI::Validator WholeNumberFrom(int low, int high);

// An option "NAME N" that sets count to an integer from low to high.
CLI::Option* AddCount(CLI::App& app, const std::string& name, int& count, const std::string& help,
                      int low, int high);

// CLI11's own words in app's help in the catalog's language: the headings, the usage line, the
// "Excludes:" of an option and the help flag's text. Called before anything is added to app,
// as its options and subcommands take them when they are made.
void HelpInCatalogLanguage(CLI::App& app);

// A subcommand of app, its help flag among its options as app's is (CLI11 makes the flag before
// the subcommand takes app's defaults).
CLI::App* AddSubcommand(CLI::App& app, const std::string& name, const std::string& help);

// "--version": the program's name (app's) and the running program's version, as in
// "tickwell-cli 1.0.0.0".
void AddVersionFlag(CLI::App& app);

// What the program's own checks of the values found wrong, its control characters escaped
// (ShownText).
void RefuseUsage(CommandLineOutcome& outcome, std::string what);

// For a command line that does not run: prints its text where it belongs and returns its exit
// status.
int EndWithoutRunning(const CommandLineOutcome& outcome, std::string_view program);

}  // namespace tickwell
