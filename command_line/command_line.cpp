#include "command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>

#include "command_line/shown_text.h"
#include "messages/translate.h"
#include "platform/console_text.h"
#include "platform/version_info.h"

namespace tickwell {
namespace {

std::string QuotedText(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// The option that a CLI11 message names before its first ": ".
const CLI::Option* NamedOption(const CLI::App& app, const std::string& message) {
  const size_t colon = message.find(": ");
  if (colon == std::string::npos) {
    return nullptr;
  }
  const std::string name = message.substr(0, colon);
  if (const CLI::Option* option = app.get_option_no_throw(name)) {
    return option;
  }
  // An empty filter makes CLI11 list all subcommands, not just those that were used, so an option
  // of any direct subcommand can be found.
  for (const CLI::App* subcommand : app.get_subcommands({})) {
    if (const CLI::Option* option = subcommand->get_option_no_throw(name)) {
      return option;
    }
  }
  return nullptr;
}

// An option that takes one value and was given more.
std::string GivenTooOften(const CLI::Option& option) {
  std::string values;
  const std::vector<std::string>& given = option.results();
  for (size_t k = 0; k < given.size(); ++k) {
    values += (k == 0 ? "" : ", ") + QuotedText(given[k]);
  }
  return Filled(
      Tr("%1 is given %2 times (%3); give it once, with one %4"),
      {option.get_name(), std::to_string(option.count()), values, option.get_type_name()});
}

// The first of args, in the order given, that the parse left over.
std::string FirstLeftOver(const CLI::App& app, const std::vector<std::string>& args) {
  const std::vector<std::string> left = app.remaining(true);
  const auto first = std::find_if(args.begin(), args.end(), [&](const std::string& arg) {
    return std::find(left.begin(), left.end(), arg) != left.end();
  });
  if (first == args.end()) {
    return {};
  }
  const bool option = first->size() > 1 && first->front() == '-';
  return Filled(option ? Tr("unknown option %1") : Tr("unexpected argument %1"),
                {QuotedText(*first)});
}

// CLI11's wording of a usage error said as the programs say theirs: the option, what was given
// and what is wanted. Wordings not known here stay CLI11's.
std::string UsageText(const CLI::ParseError& error, const CLI::App& app,
                      const std::vector<std::string>& args) {
  const std::string message = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::string left = FirstLeftOver(app, args);
    return left.empty() ? message : left;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const CLI::Option* option = NamedOption(app, message);
    if (option != nullptr && message.find(": At Most ") != std::string::npos) {
      return GivenTooOften(*option);
    }
    if (option != nullptr && message.ends_with(" missing")) {
      return Filled(Tr("%1 needs a value: %2"), {option->get_name(), option->get_type_name()});
    }
    return message;
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    const size_t excludes = message.find(" excludes ");
    if (excludes != std::string::npos) {
      return Filled(Tr("%1 and %2 are given together; give one of them"),
                    {message.substr(0, excludes), message.substr(excludes + 10)});
    }
  }
  return message;
}

}  // namespace

// Writes just the CommandLineOutcome part, so the options of a CommandLine passed in are left to
// what CLI11 stored in them.
bool ParseArguments(CLI::App& app, const std::vector<std::string>& args,
                    CommandLineOutcome& outcome) {
  // CLI11 takes its arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // Help and version are thrown as kinds of ParseError too, so their handlers must stay above the
  // general one, or --help would end as a usage error.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    outcome = {.run = false, .exit_status = 0, .text = app.help()};
    return false;
  } catch (const CLI::CallForVersion& version) {
    // The text set by AddVersionFlag has no line break, and EndWithoutRunning adds none on
    // standard output.
    outcome = {.run = false, .exit_status = 0, .text = std::string(version.what()) + "\n"};
    return false;
  } catch (const CLI::ParseError& error) {
    RefuseUsage(outcome, UsageText(error, app, args));
    return false;
  }
  outcome = {.run = true, .exit_status = 0, .text = {}};
  return true;
}

CLI::Validator WholeNumberFrom(int low, int high) {
  const std::string description =
      Filled(Tr("INT in [%1 - %2]"), {std::to_string(low), std::to_string(high)});
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        int value = 0;
        if (CLI::detail::lexical_cast(text, value) && value >= low && value <= high) {
          return {};
        }
        return Filled(Tr("%1 is not a whole number from %2 to %3"),
                      {QuotedText(text), std::to_string(low), std::to_string(high)});
      },
      description);
}

// CLI11 keeps a reference to count and writes it during the parse, so the variable must live until
// then. Without the option it keeps its earlier value.
CLI::Option* AddCount(CLI::App& app, const std::string& name, int& count, const std::string& help,
                      int low, int high) {
  return app.add_option(name, count, help)->type_name("N")->check(WholeNumberFrom(low, high));
}

void HelpInCatalogLanguage(CLI::App& app) {
  app.option_defaults()->group(Tr("Options"));
  app.set_help_flag("-h,--help", Tr("Print this help message and exit"));
  app.group(Tr("Subcommands"));
  const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
  for (const char* label : {Marked("Usage"), Marked("OPTIONS"), Marked("SUBCOMMAND"),
                            Marked("Positionals"), Marked("Excludes")}) {
    formatter->label(label, Tr(label));
  }
}

CLI::App* AddSubcommand(CLI::App& app, const std::string& name, const std::string& help) {
  CLI::App* subcommand = app.add_subcommand(name, help);
  subcommand->get_help_ptr()->group(app.get_help_ptr()->get_group());
  return subcommand;
}

void AddVersionFlag(CLI::App& app) {
  const VersionNumbers v = ReadProgramVersion();
  std::ostringstream text;
  text << app.get_name() << ' ' << v.major << '.' << v.minor << '.' << v.build << '.' << v.revision;
  app.set_version_flag("--version", text.str(), Tr("Display program version information and exit"));
}

// CLI11's own wordings hold the arguments as they were given; a refusal stays one line.
void RefuseUsage(CommandLineOutcome& outcome, std::string what) {
  outcome = {.run = false, .exit_status = kExitUsage, .text = ShownText(what)};
}

int EndWithoutRunning(const CommandLineOutcome& outcome, std::string_view program) {
  if (outcome.exit_status == kExitUsage) {
    WriteText(stderr, std::string(program) + ": " + outcome.text + " " + Tr("(see --help)") + "\n");
  } else {
    WriteText(stdout, outcome.text);
  }
  return outcome.exit_status;
}

}  // namespace tickwell
