#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "cli/first_seen.h"
#include "cli/gateway_address.h"
#include "cli/manual.h"
#include "cli/node_list.h"
#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// Starts from a fresh result, so whatever the parse had already put into the options is dropped
// and only the refusal goes back to the caller.
CommandLine UsageError(std::string why) {
  CommandLine parsed;
  RefuseUsage(parsed, std::move(why));
  return parsed;
}

// The command line as CLI11 is told it: the options, the commands and their own options, each
// kept as given until the combinations have been checked.
struct Declared {
  explicit Declared(Options& options);
  Declared(const Declared&) = delete;
  Declared& operator=(const Declared&) = delete;

  Command Chosen() const;
  bool Given(const CLI::Option* option) const { return option->count() != 0; }
  bool AnyGatewayOrNode() const { return Given(lan) || Given(usb) || Given(node); }

  CLI::App app{Description(), "tickwell-cli"};
  std::vector<std::string> lan_texts;
  std::string usb_device;
  std::string node_text;
  std::optional<int> timeout_ms;
  std::vector<std::string> words;
  int every_ms = 0;
  int count = 0;
  CLI::Option* lan = nullptr;
  CLI::Option* usb = nullptr;
  CLI::Option* node = nullptr;
  CLI::Option* csv = nullptr;
  CLI::Option* settings_words = nullptr;
  CLI::Option* from = nullptr;
  CLI::Option* plan = nullptr;
  CLI::Option* every = nullptr;
  CLI::Option* count_option = nullptr;
  std::vector<std::pair<Command, CLI::App*>> subcommands;
};

Declared::Declared(Options& options) {
  HelpInCatalogLanguage(app);
  app.fallthrough();
  app.require_subcommand(1);
  app.footer(Manual());
  AddVersionFlag(app);

  lan = app.add_option("-l,--lan", lan_texts,
                       Filled(Tr("a LAN gateway, HOST or HOST:PORT (port %1 when left out); repeat "
                                 "for more, worked on at the same time"),
                              {kDefaultGatewayPort}))
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->type_name("HOST[:PORT]");
  usb = app.add_option("-u,--usb", usb_device,
                       Tr("the USB gateway's serial port: a device path such as "
                          "/dev/ttyUSB0, or COMn on Windows"))
            ->type_name("DEVICE")
            ->excludes(lan);  // and --lan --usb, as CLI11 excludes both ways
  node = app.add_option("-n,--node", node_text, Tr("the nodes to work on (see LIST)"))
             ->type_name("LIST");
  app.add_flag("-j,--json", options.json, Tr("one JSON object per node, one line each"));
  csv = app.add_flag("--csv", options.csv,
                     Tr("identify, read and scan as CSV: a header, then one line per node"));
  CLI::Option* verbose =
      app.add_flag("-v,--verbose", options.verbose,
                   Tr("each open of the link and every frame sent and received, with the time of "
                      "each exchange, on standard error"));
  app.add_flag("-q,--quiet", options.quiet,
               Tr("no notes, no progress and no summary of rounds on standard error, only errors"))
      ->excludes(verbose);
  app.add_option("-t,--timeout", timeout_ms,
                 Tr("the budget of one exchange in milliseconds (default 10000; scan 200)"))
      ->type_name("MS")
      ->check(WholeNumberFrom(1, 3600000));

  const struct {
    Command command;
    const char* name;
    const char* help;
  } commands[] = {
      {Command::kIdentify, "identify",
       Marked("model name, model code, extended code, ID and number of outputs")},
      {Command::kRead, "read",
       Marked("running state and, per output, enabled flag, ON and OFF time (100 ms units)")},
      {Command::kApply, "apply",
       Marked("write enable flags and times, then read them back and compare")},
      {Command::kStart, "start", Marked("start the automatic cycling")},
      {Command::kStop, "stop", Marked("stop the automatic cycling")},
      {Command::kScan, "scan", Marked("which addresses of LIST answer, with their model and ID")},
      {Command::kPorts, "ports",
       Marked("the serial ports as the dialog lists them, the preferred one marked with *")},
  };
  CLI::App* apply = nullptr;
  CLI::App* read = nullptr;
  for (const auto& c : commands) {
    subcommands.emplace_back(c.command, AddSubcommand(app, c.name, Tr(c.help)));
    if (c.command == Command::kApply) {
      apply = subcommands.back().second;
    }
    if (c.command == Command::kRead) {
      read = subcommands.back().second;
    }
  }
  settings_words = apply->add_option("SETTINGS", words,
                                     Tr("DOn=on:ON:OFF or DOn=off:ON:OFF, one word per output"));
  from = apply
             ->add_option("--from", options.from_file,
                          Tr("restore a backup: what read --json printed (- for standard input), "
                             "each node's outputs as the file holds them"))
             ->type_name("FILE");
  plan = apply
             ->add_option("--plan", options.plan_file,
                          Tr("a site's plan: CSV or JSON rows of gateway, node and "
                             "SETTINGS, every gateway at the same time"))
             ->type_name("FILE");
  apply->add_flag("--dry-run", options.dry_run,
                  Tr("read each node and print what would change, output by output; write "
                     "nothing"));
  every =
      AddCount(*read, "--every", every_ms,
               Tr("read again every MS milliseconds, until --count rounds or Ctrl-C"), 1, 86400000)
          ->type_name("MS");
  count_option =
      AddCount(*read, "--count", count, Tr("with --every: this many rounds"), 1, 1000000000);
}

Command Declared::Chosen() const {
  for (const auto& [command, subcommand] : subcommands) {
    if (subcommand->parsed()) {
      return command;
    }
  }
  return Command::kIdentify;
}

// Why the options given cannot go together, or nothing; the values are not looked at yet.
std::optional<std::string> RefusedCombination(const Declared& line, const Options& options) {
  if (options.command == Command::kPorts) {
    if (line.AnyGatewayOrNode()) {
      return Tr("ports lists this machine's serial ports and takes no --lan, --usb or --node");
    }
    return std::nullopt;
  }
  if (line.Given(line.csv) && options.json) {
    return Tr("--csv and --json: one or the other");
  }
  if (line.Given(line.csv) && !HasCsv(options.command)) {
    return Tr("--csv is for identify, read and scan");
  }
  if (options.command == Command::kApply &&
      line.Given(line.settings_words) + line.Given(line.from) + line.Given(line.plan) != 1) {
    return Tr("apply takes one of SETTINGS, --from FILE and --plan FILE");
  }
  for (const CLI::Option* file : {line.from, line.plan}) {
    if (line.Given(file) && file->as<std::string>().empty()) {
      return Filled(Tr("%1 needs a file name (- for standard input)"), {file->get_name()});
    }
  }
  if (line.Given(line.count_option) && !line.Given(line.every)) {
    return Tr("--count is for --every");
  }
  if (line.Given(line.plan)) {
    if (line.AnyGatewayOrNode()) {
      return Tr("--plan names the gateways and nodes: no --lan, --usb or --node with it");
    }
    return std::nullopt;
  }
  if (!line.Given(line.lan) && !line.Given(line.usb)) {
    return Tr("a gateway is needed: --lan HOST[:PORT] or --usb DEVICE");
  }
  if (!line.Given(line.node) && !line.Given(line.from)) {
    return Tr("--node LIST is needed");
  }
  return std::nullopt;
}

// The gateways given, each once, with a note for each given again.
std::optional<std::string> BuildGateways(const Declared& line, Options& options) {
  std::vector<Endpoint> gateways;
  for (const std::string& text : line.lan_texts) {
    Parsed<LanEndpoint> gateway = ParseGatewayAddress(text);
    if (!gateway.ok()) {
      return "--lan " + gateway.error;
    }
    gateways.emplace_back(gateway.value);
  }
  FirstSeenValues<Endpoint> lans = FirstSeen(gateways, GatewayName);
  options.gateways = std::move(lans.values);
  for (const Endpoint& gateway : lans.repeated) {
    options.notes.push_back(
        Filled(Tr("the gateway %1 is given more than once; it is worked on once"),
               {GatewayName(gateway)}));
  }
  if (line.Given(line.usb)) {
    if (line.usb_device.empty()) {
      return Tr("--usb needs a device");
    }
    if (const std::string why = UnnamedCharacters(line.usb_device); !why.empty()) {
      return "--usb " + Quoted(line.usb_device) + ": " + why;
    }
    options.gateways.emplace_back(SerialGateway(line.usb_device));
  }
  return std::nullopt;
}

// The nodes of LIST, each once, with one note naming those given again.
std::optional<std::string> BuildNodes(const Declared& line, Options& options) {
  Parsed<std::vector<int>> nodes = ParseNodeList(line.node_text);
  if (!nodes.ok()) {
    return "--node " + nodes.error;
  }
  FirstSeenValues<int> first_seen = FirstSeen(nodes.value, [](int node) { return node; });
  options.nodes = std::move(first_seen.values);
  if (!first_seen.repeated.empty()) {
    std::string repeated;
    for (const int node : first_seen.repeated) {
      repeated.append(repeated.empty() ? "" : " ").append(std::to_string(node));
    }
    options.notes.push_back(
        Filled(Tr("--node names %1 more than once; each is worked on once, where it first comes"),
               {repeated}));
  }
  return std::nullopt;
}

// The options from the values given, once they go together; why a value is refused, or nothing.
std::optional<std::string> Build(const Declared& line, Options& options) {
  if (options.command == Command::kPorts) {
    return std::nullopt;
  }
  if (line.Given(line.every)) {
    options.every = std::chrono::milliseconds(line.every_ms);
    if (line.Given(line.count_option)) {
      options.count = line.count;
    }
  }
  if (line.Given(line.plan)) {
    options.exchange_budget =
        line.timeout_ms ? std::chrono::milliseconds(*line.timeout_ms) : options.exchange_budget;
    return std::nullopt;
  }
  if (std::optional<std::string> why = BuildGateways(line, options)) {
    return why;
  }
  if (line.Given(line.node)) {
    if (std::optional<std::string> why = BuildNodes(line, options)) {
      return why;
    }
  }
  if (line.Given(line.settings_words)) {
    Parsed<SettingsChange> settings = ParseSettingsWords(line.words);
    if (!settings.ok()) {
      return "apply: " + settings.error;
    }
    options.settings = settings.value;
  }
  options.exchange_budget = line.timeout_ms ? std::chrono::milliseconds(*line.timeout_ms)
                            : options.command == Command::kScan ? kScanBudget
                                                                : options.exchange_budget;
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine parsed;
  Options& options = parsed.options;
  Declared line(options);
  if (!ParseArguments(line.app, args, parsed)) {
    // A mistyped command is left over as an argument, and CLI11 only misses the command.
    const std::vector<std::string> left = line.app.remaining();
    if (parsed.exit_status == kExitUsage && line.app.get_subcommands().empty() && !left.empty()) {
      const bool option = left.front().size() > 1 && left.front().front() == '-';
      return UsageError(Filled(option ? Tr("unknown option %1") : Tr("unknown command %1"),
                               {Quoted(left.front())}));
    }
    return parsed;
  }
  options.command = line.Chosen();
  if (std::optional<std::string> why = RefusedCombination(line, options)) {
    return UsageError(std::move(*why));
  }
  if (std::optional<std::string> why = Build(line, options)) {
    return UsageError(std::move(*why));
  }
  return parsed;
}

}  // namespace tickwell::cli
