#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>

#include "cli/csv_report.h"
#include "cli/first_seen.h"
#include "cli/gateway_address.h"
#include "cli/node_list.h"

namespace tickwell::cli {
namespace {

constexpr char kDescription[] =
    "Sets up and runs the ON/OFF cycling of the digital outputs DO1 to DO5 of I/O nodes behind "
    "a gateway, over the LAN (TCP) or over USB (the gateway's serial port), one node after "
    "another; several LAN gateways are worked on at the same time.";

constexpr char kFooter[] = R"(LIST: node addresses 0 to 254 and ranges of them, separated by commas:
  5   1,2,7   10:20   10-20   1,4:6,30
  Each node is worked on in turn and reported on its own line; a failing node
  does not stop the others. A node given twice, and a gateway given twice, is
  worked on once, where it first comes, with a note on standard error.

SETTINGS (apply): one word per output, DOn=on:ON:OFF or DOn=off:ON:OFF, in any
  case, with the ON and OFF times in units of 100 ms, 1 to 255, for example
  "DO1=on:10:20 DO3=off:5:5" (as one quoted argument or as two). Outputs not
  named keep what the node has: apply reads the node first, writes the enable
  flags and every output's times, reads them back and compares.

HOST: an IPv4 address or a host name; the link connects over IPv4 only, so an
  IPv6 address ([::1]) is refused. Two names of one gateway (localhost and
  127.0.0.1, the same first IPv4 address and port) are one gateway, worked on
  over one link under the first name, with a note. ports takes no --lan, --usb
  or --node.

Errors: the dialog's text and number (for example "通信エラー : 2"), and beside
  it, for a cause of the system, the system's own words and the device or host
  ("/dev/ttyUSB0: No such file or directory"); a node that does not answer,
  how long it was given ("no answer within 500 ms"). A port that refuses the
  connection times out as the dialog's link does, after 3 s; where the system
  tells it, the line adds "the connection was refused".

Commands work as the dialog does: identify asks the model (MD); read, apply,
start and stop first identify the node and read its settings (MD, OJ, OH, OI
per output) and refuse a model without outputs; scan asks each address of LIST
for its model with a short budget (200 ms unless --timeout is given) and
reports the addresses that answer; its count, and "answered" in JSON, take
only those.

Output: a table for people; with --json one JSON object per node, one line
each; with --csv (identify, read, scan) a header line and one line per node.
read prints the outputs as SETTINGS words. While a run goes on, a standard
error that is a terminal shows a line of progress (done of all, found or fine,
the time left), which the final lines replace; --quiet leaves it out. Text is
UTF-8 into a pipe or a file; on Windows a console is written in UTF-16, so that
it shows every character whatever its code page.

read --every MS [--count N] reads again every MS milliseconds, over links kept
open, until N rounds or Ctrl-C; each round is headed "round N at TIME" (UTC),
or has "round" and "time" in each JSON line and the first CSV columns. A round
opens a gateway's link again when its last open failed or the gateway hung up,
so that a gateway that comes back is read again: the table says "opening the
link again" and why on a line before the node's, JSON has "reopened": true and
CSV its last column "reopened". At the end standard error says how many
rounds and failed reads there were, and for each gateway in how many rounds a
read of it failed.

Backup and restore: apply --from FILE (- for standard input) takes what read
--json printed (its lines, re-indented by jq or in a JSON list) and writes
each node's enable flags and times as the file holds them, to the node of the
file on the gateway of its line, which must be one of those given, each given
one with a node in the file (a file whose lines name no gateway goes to every
gateway given); or, for a file of one node, to the one --node given on each
gateway given. Then it reads them back and compares. A file with more outputs
than the node has (another model) is refused before anything is written.

A site's plan: apply --plan FILE takes rows of LAN gateway (HOST[:PORT]; a
serial port is refused: a USB gateway is worked on with --usb), node and
SETTINGS and works on every gateway at the same time, each node reported; as
CSV
  gateway,node,settings
  192.168.1.20:10003,1,DO1=on:10:20 DO2=off:5:5
  192.168.1.21,4,"DO1=on:3:3"
(any field quoted, blank lines, empty rows and lines starting with # passed
over) or as JSON [{"gateway": "192.168.1.20", "node": 1, "settings":
"DO1=on:10:20"}] (or one such object). Rows under two names of one gateway go
over one link; a node under both is refused as a node given twice. apply
--dry-run (with SETTINGS, --from or --plan) reads each node and prints what
would change, output by output, and writes nothing.

A file is read whole before anything is sent, as spreadsheets and Windows save
it: a byte order mark (UTF-8, or UTF-16 taken as its text) left out, lines
ending in CR LF, LF or CR. One that is not what it should be is a usage error
that names the file, the line and what is wrong; a control character (a ^Z, a
zero byte, also as JSON's \u0000) in it is refused, and a message shows the
file's text escaped and cut short. An empty file name is a usage error.

With --verbose, each open of the link (the address it resolved to, how long it
took, the cause when it failed) and every frame sent ("tx") and received ("rx")
go to standard error, the frames as text and hex, each reply with the time
since its command was sent, and the time of each node's whole work, exchanges
that timed out included. --quiet keeps the notes and the progress line off
standard error; errors still go there.

When a write or its read-back fails or is stopped, apply's line says how far
the write got, in the steps OC (the enable flags) and DO1 to DOn (their
times): those written (answered), the one left unanswered (the node may have
taken it) and those not written; in JSON "written", "unanswered" and
"not_written". Its settings are what the node holds: given only once read back
whole after the write, none after a failed write or read-back ("read-back:"
and the cause). A read-back that differs names every output that differs. A
link that the gateway closes or resets ends the exchange in flight at once,
"the link was lost" and the cause, and is opened again, once, before the next
node.

SIGINT (Ctrl-C) and SIGTERM end the exchange in flight and send nothing more;
each node still gets its line, the nodes not reached "not started". A second
one ends the program at once. While the command line and its files (standard
input with -) are still read, nothing has been sent, and the first ends the
program at once.

When standard output fails (| head -1, a full disk), the run stops before the
next node, and standard error names the nodes written (apply, start, stop)
whose lines were lost.

Exit status: 0 every node fine (for scan: every gateway could be asked, whether
or not an address answered), 1 some node failed (link, exchange, refused model,
read-back differs) or standard output could not be written (the run stops
before the next node), 2 usage error (nothing is sent), 130 stopped by SIGINT
(on Windows Ctrl-C or Ctrl-Break), 143 stopped by SIGTERM.)";

CommandLine UsageError(std::string why) {
  CommandLine parsed;
  RefuseUsage(parsed, std::move(why));
  return parsed;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app(kDescription, "tickwell-cli");
  app.fallthrough();
  app.require_subcommand(1);
  app.footer(kFooter);
  AddVersionFlag(app);

  std::vector<std::string> lan_texts;
  std::string usb_device;
  std::string node_text;
  std::optional<int> timeout_ms;
  std::vector<std::string> words;
  CommandLine parsed;
  Options& options = parsed.options;

  CLI::Option* lan = app.add_option("-l,--lan", lan_texts,
                                    "a LAN gateway, HOST or HOST:PORT (port 10003 when left out); "
                                    "repeat for more, worked on at the same time")
                         ->expected(1)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                         ->type_name("HOST[:PORT]");
  CLI::Option* usb = app.add_option("-u,--usb", usb_device,
                                    "the USB gateway's serial port: a device path such as "
                                    "/dev/ttyUSB0, or COMn on Windows")
                         ->type_name("DEVICE")
                         ->excludes(lan);
  lan->excludes(usb);
  CLI::Option* node =
      app.add_option("-n,--node", node_text, "the nodes to work on (see LIST)")->type_name("LIST");
  app.add_flag("-j,--json", options.json, "one JSON object per node, one line each");
  CLI::Option* csv = app.add_flag(
      "--csv", options.csv, "identify, read and scan as CSV: a header, then one line per node");
  CLI::Option* verbose =
      app.add_flag("-v,--verbose", options.verbose,
                   "each open of the link and every frame sent and received, with the time of "
                   "each exchange, on standard error");
  app.add_flag("-q,--quiet", options.quiet,
               "no notes, no progress and no summary of rounds on standard error, only errors")
      ->excludes(verbose);
  app.add_option("-t,--timeout", timeout_ms,
                 "the budget of one exchange in milliseconds (default 10000; scan 200)")
      ->type_name("MS")
      ->check(WholeNumberFrom(1, 3600000));

  const struct {
    Command command;
    const char* name;
    const char* help;
  } commands[] = {
      {Command::kIdentify, "identify",
       "model name, model code, extended code, ID and number of outputs"},
      {Command::kRead, "read",
       "running state and, per output, enabled flag, ON and OFF time (100 ms units)"},
      {Command::kApply, "apply", "write enable flags and times, then read them back and compare"},
      {Command::kStart, "start", "start the automatic cycling"},
      {Command::kStop, "stop", "stop the automatic cycling"},
      {Command::kScan, "scan", "which addresses of LIST answer, with their model and ID"},
      {Command::kPorts, "ports",
       "the serial ports as the dialog lists them, the preferred one marked with *"},
  };
  std::vector<std::pair<Command, CLI::App*>> subcommands;
  CLI::App* apply = nullptr;
  CLI::App* read = nullptr;
  for (const auto& c : commands) {
    subcommands.emplace_back(c.command, app.add_subcommand(c.name, c.help));
    if (c.command == Command::kApply) {
      apply = subcommands.back().second;
    }
    if (c.command == Command::kRead) {
      read = subcommands.back().second;
    }
  }
  CLI::Option* settings_words =
      apply->add_option("SETTINGS", words, "DOn=on:ON:OFF or DOn=off:ON:OFF, one word per output");
  CLI::Option* from =
      apply
          ->add_option("--from", options.from_file,
                       "restore a backup: what read --json printed (- for standard input), each "
                       "node's outputs as the file holds them")
          ->type_name("FILE");
  CLI::Option* plan = apply
                          ->add_option("--plan", options.plan_file,
                                       "a site's plan: CSV or JSON rows of gateway, node and "
                                       "SETTINGS, every gateway at the same time")
                          ->type_name("FILE");
  apply->add_flag("--dry-run", options.dry_run,
                  "read each node and print what would change, output by output; write nothing");
  int every_ms = 0;
  int count = 0;
  CLI::Option* every =
      AddCount(*read, "--every", every_ms,
               "read again every MS milliseconds, until --count rounds or Ctrl-C", 1, 86400000)
          ->type_name("MS");
  CLI::Option* count_option =
      AddCount(*read, "--count", count, "with --every: this many rounds", 1, 1000000000);

  if (!ParseArguments(app, args, parsed)) {
    // A mistyped command is left over as an argument, and CLI11 only misses the command.
    const std::vector<std::string> left = app.remaining();
    if (parsed.exit_status == kExitUsage && app.get_subcommands().empty() && !left.empty()) {
      const bool option = left.front().size() > 1 && left.front().front() == '-';
      return UsageError((option ? "unknown option " : "unknown command ") + Quoted(left.front()));
    }
    return parsed;
  }

  for (const auto& [command, subcommand] : subcommands) {
    if (subcommand->parsed()) {
      options.command = command;
    }
  }
  if (options.command == Command::kPorts) {
    if (lan->count() != 0 || usb->count() != 0 || node->count() != 0) {
      return UsageError(
          "ports lists this machine's serial ports and takes no --lan, --usb or --node");
    }
    return parsed;
  }
  if (csv->count() != 0 && options.json) {
    return UsageError("--csv and --json: one or the other");
  }
  if (csv->count() != 0 && !HasCsv(options.command)) {
    return UsageError("--csv is for identify, read and scan");
  }
  if (options.command == Command::kApply &&
      (settings_words->count() != 0) + (from->count() != 0) + (plan->count() != 0) != 1) {
    return UsageError("apply takes one of SETTINGS, --from FILE and --plan FILE");
  }
  for (const CLI::Option* file : {from, plan}) {
    if (file->count() != 0 && file->as<std::string>().empty()) {
      return UsageError(file->get_name() + " needs a file name (- for standard input)");
    }
  }
  if (count_option->count() != 0 && every->count() == 0) {
    return UsageError("--count is for --every");
  }
  if (every->count() != 0) {
    options.every = std::chrono::milliseconds(every_ms);
    if (count_option->count() != 0) {
      options.count = count;
    }
  }
  if (plan->count() != 0) {
    if (lan->count() != 0 || usb->count() != 0 || node->count() != 0) {
      return UsageError("--plan names the gateways and nodes: no --lan, --usb or --node with it");
    }
    options.exchange_budget =
        timeout_ms ? std::chrono::milliseconds(*timeout_ms) : options.exchange_budget;
    return parsed;
  }
  if (lan->count() == 0 && usb->count() == 0) {
    return UsageError("a gateway is needed: --lan HOST[:PORT] or --usb DEVICE");
  }
  if (node->count() == 0 && from->count() == 0) {
    return UsageError("--node LIST is needed");
  }
  std::vector<Endpoint> gateways;
  for (const std::string& text : lan_texts) {
    Parsed<LanEndpoint> gateway = ParseGatewayAddress(text);
    if (!gateway.ok()) {
      return UsageError("--lan " + gateway.error);
    }
    gateways.emplace_back(gateway.value);
  }
  FirstSeenValues<Endpoint> lans = FirstSeen(gateways, GatewayName);
  options.gateways = std::move(lans.values);
  for (const Endpoint& gateway : lans.repeated) {
    std::string note = "tickwell-cli: the gateway ";
    note.append(GatewayName(gateway)).append(" is given more than once; it is worked on once");
    options.notes.push_back(note);
  }
  if (usb->count() != 0) {
    if (usb_device.empty()) {
      return UsageError("--usb needs a device");
    }
    if (const std::string why = UnnamedCharacters(usb_device); !why.empty()) {
      return UsageError("--usb " + Quoted(usb_device) + ": " + why);
    }
    options.gateways.emplace_back(SerialGateway(usb_device));
  }
  if (node->count() != 0) {
    Parsed<std::vector<int>> nodes = ParseNodeList(node_text);
    if (!nodes.ok()) {
      return UsageError("--node " + nodes.error);
    }
    FirstSeenValues<int> first_seen = FirstSeen(nodes.value, [](int node) { return node; });
    options.nodes = std::move(first_seen.values);
    if (!first_seen.repeated.empty()) {
      std::string note = "tickwell-cli: --node names";
      for (const int repeated : first_seen.repeated) {
        note.append(" ").append(std::to_string(repeated));
      }
      note.append(" more than once; each is worked on once, where it first comes");
      options.notes.push_back(note);
    }
  }
  if (settings_words->count() != 0) {
    Parsed<SettingsChange> settings = ParseSettingsWords(words);
    if (!settings.ok()) {
      return UsageError("apply: " + settings.error);
    }
    options.settings = settings.value;
  }
  options.exchange_budget = timeout_ms ? std::chrono::milliseconds(*timeout_ms)
                            : options.command == Command::kScan ? kScanBudget
                                                                : options.exchange_budget;
  return parsed;
}

}  // namespace tickwell::cli
