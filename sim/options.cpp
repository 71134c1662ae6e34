#include "sim/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "messages/translate.h"
#include "sim/node.h"
#include "sim/pty.h"
#include "sim/wire.h"

namespace tickwell::sim {
namespace {

constexpr const char* kDescription = Marked(
    "Plays a Tickwell gateway with I/O nodes behind it: answers the node commands over TCP and, "
    "when asked, over a pty (not on Windows), until Ctrl-C, SIGINT or SIGTERM.");

constexpr const char* kListenHelp = Marked(
    "listen for TCP clients there (default\n"
    "127.0.0.1:10003); port 0 takes a free port");

constexpr const char* kPtyHelp = Marked(
    "also open a pty and serve it; its slave device is\n"
    "the serial port to open");

constexpr const char* kPtyLinkHelp = Marked(
    "as --pty, and make PATH a symbolic link to the\n"
    "slave device, removed at exit: a name that stays\n"
    "the same from run to run (a symbolic link already\n"
    "there is replaced)");

constexpr const char* kNodeHelp = Marked(R"(serve a node at address ADDR (0 to 254); repeat
for more. Each SETTING is one of
model=M   model code, -32 to 223 (default 1)
ext=E     extended model code, -32 to 223, sent
          as a third byte of the identity reply
          (model 15 sends 0 without it)
id=I      node ID, -208 to 47 (default 3)
doN=S:ON:OFF
          output N (1 to 5) enabled (S on) or not
          (S off), on for ON and off for OFF units
          of 100 ms, 1 to 255 each (default
          off:10:10)
running   the cycling is active from the start
silent    the node never answers
ignore-ot the node answers "OT" but keeps its times
delay=MS  each reply goes out MS milliseconds late
A model or extended code of 168 and an ID of -153
are refused: they would be sent as the end byte.
Without --node: one node at address 1, model 1,
ID 3, do1=on:5:5, do2=off:10:20, do3=on:3:12,
do4=off:30:30, do5=on:1:9, cycling stopped.)");

constexpr const char* kInjectHelp = Marked(R"(send KIND before every reply; repeat for more, in
order
status        gateway status frame "00gq", status 1
garbage       a frame with an unknown code
unterminated  a few bytes without an end byte
oversize      130 bytes, then the end byte)");

constexpr const char* kCloseAfterHelp =
    Marked("close the TCP client that gets the N-th reply (once)");

constexpr const char* kShowHelp = Marked(
    "show each node's outputs switching while its\n"
    "cycling is active; on a terminal, a line per node\n"
    "redrawn in place below the frame lines, otherwise\n"
    "a line per change");

// The footer's paragraphs, each translated on its own.
constexpr const char* kFooter[] = {
    Marked(R"(Output: "listening on HOST:PORT", then "pty PATH" with --pty, a line per node,
then a line per frame: "rx" received, "tx" sent, without the end byte, bytes
other than visible ASCII as \xNN. Output that is not read is not waited for:
past a backlog of 64 KiB, lines are dropped and "dropped N lines" stands in
their place.)"),
    Marked(R"(With --show, a node's line reads "node 1  model 1  Active  DO1 on  DO2 off ...",
or "Non-active" with every output off while its cycling is stopped. When the
output is a terminal, the frame lines scroll above these lines, which stay at
the bottom, and a UTF-8 terminal shows a filled square for on and an empty one
for off; otherwise each new state of a node is one more line among the frames.)"),
    Marked(R"(Exit status: 0 after Ctrl-C, SIGINT or SIGTERM, 1 when it cannot listen or link
the pty, 2 for bad options.)"),
};

std::string Footer() {
  std::string text;
  for (const char* paragraph : kFooter) {
    text.append(text.empty() ? "" : "\n").append(Tr(paragraph));
  }
  return text;
}

// Carries the message from a parser to ParseCommandLine. It does not derive from std::exception,
// so it has to be caught by its own type.
struct UsageError {
  std::string message;
};

int Integer(std::string_view what, std::string_view text, long long low, long long high) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end || value < low ||
      value > high) {
    throw UsageError{Filled(Tr("%1 must be an integer from %2 to %3"),
                            {what, std::to_string(low), std::to_string(high)})};
  }
  return static_cast<int>(value);
}

void RefuseEndByte(std::string_view what, char encoded) {
  if (encoded == kEndByte) {
    throw UsageError{Filled(Tr("%1 cannot be sent: its byte would be the end byte"), {what})};
  }
}

int ModelCode(std::string_view what, std::string_view text) {
  // The range is what fits one byte once 0x20 is added: -32 gives 0 and 223 gives 255. Within it,
  // 168 gives 200, the end byte, which the next check refuses.
  const int code = Integer(what, text, -0x20, 0xFF - 0x20);
  RefuseEndByte(what, SmallNumberByte(code));
  return code;
}

int NodeId(std::string_view text) {
  // IDs run the other way, as 0x2F minus the ID: 47 gives 0 and -208 gives 255. Here -153 gives
  // 200, the end byte.
  const int id = Integer("id", text, 0x2F - 0xFF, 0x2F);
  RefuseEndByte("id", IdByte(id));
  return id;
}

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part, so the result has
// at least one element. The parts are views into text and are valid only as long as its characters
// are.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// doN=S:ON:OFF, with N from 1 to 5; nothing for another key.
std::optional<std::pair<int, ChannelState>> ChannelSetting(std::string_view key,
                                                           std::string_view value) {
  if (key.size() != 3 || !key.starts_with("do") || key[2] < '1' || key[2] >= '1' + kChannelCount) {
    return std::nullopt;
  }
  const std::vector<std::string_view> parts = Split(value, ':');
  if (parts.size() != 3 || (parts[0] != "on" && parts[0] != "off")) {
    throw UsageError{
        Filled(Tr("%1 must be on or off, then the ON and OFF times, as on:5:5"), {key})};
  }
  return std::pair{key[2] - '1', ChannelState{
                                     .enabled = parts[0] == "on" ? 1 : 0,
                                     .on_time = Integer(Tr("the ON time"), parts[1], 1, 255),
                                     .off_time = Integer(Tr("the OFF time"), parts[2], 1, 255),
                                 }};
}

NodeSetup ParseNode(std::string_view text) {
  const std::vector<std::string_view> fields = Split(text, ',');
  NodeSetup node;
  node.config.address = Integer(Tr("the address"), fields[0], 0, 254);
  for (size_t i = 1; i < fields.size(); ++i) {
    const size_t equals = fields[i].find('=');
    const std::string_view key = fields[i].substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : fields[i].substr(equals + 1);
    const bool flag = equals == std::string_view::npos;
    if (key == "silent" && flag) {
      node.silent = true;
    } else if (key == "ignore-ot" && flag) {
      node.ignores_times = true;
    } else if (key == "running" && flag) {
      node.config.running = true;
    } else if (const auto channel = ChannelSetting(key, value)) {
      node.config.channels[channel->first] = channel->second;
    } else if (key == "model") {
      node.config.model = ModelCode("model", value);
    } else if (key == "ext") {
      node.config.extended = ModelCode("ext", value);
    } else if (key == "id") {
      node.config.id = NodeId(value);
    } else if (key == "delay") {
      node.delay = std::chrono::milliseconds(Integer("delay", value, 0, 3'600'000));
    } else {
      throw UsageError{Filled(Tr("unknown node setting \"%1\""), {fields[i]})};
    }
  }
  return node;
}

std::pair<std::string, uint16_t> ParseListen(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    throw UsageError{Tr("expected HOST:PORT")};
  }
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const int port = Integer(Tr("the port"), text.substr(colon + 1), 0, 65535);
  return {std::string(host), static_cast<uint16_t>(port)};
}

Injection ParseInjection(std::string_view text) {
  static constexpr std::pair<std::string_view, Injection> kKinds[] = {
      {"status", Injection::kStatusFrame},
      {"garbage", Injection::kGarbageFrame},
      {"unterminated", Injection::kUnterminatedFrame},
      {"oversize", Injection::kOversizeFrame},
  };
  for (const auto& [name, injection] : kKinds) {
    if (text == name) {
      return injection;
    }
  }
  throw UsageError{Tr("expected status, garbage, unterminated or oversize")};
}

void CheckAddressesDiffer(const std::vector<NodeSetup>& nodes) {
  std::set<int> seen;
  for (const NodeSetup& node : nodes) {
    if (!seen.insert(node.config.address).second) {
      throw UsageError{
          Filled(Tr("--node: address %1 is given twice"), {std::to_string(node.config.address)})};
    }
  }
}

// The values as CLI11 found them, for the checks of their own.
struct OptionTexts {
  // The optional ones tell an option that was not given from one given with an empty text. The
  // first leaves the default in ProgramOptions alone; the second is parsed and refused.
  std::optional<std::string> listen;
  std::optional<std::string> pty_link;
  std::vector<std::string> nodes;
  std::vector<std::string> injections;
  std::optional<std::string> close_after;
};

// Throws UsageError for the first value that is wrong.
void ApplyTexts(const OptionTexts& texts, ProgramOptions& options) {
  const auto checked = [](std::string_view name, std::string_view value, auto parse) {
    try {
      return parse(value);
    } catch (const UsageError& error) {
      throw UsageError{std::string(name) + " " + std::string(value) + ": " + error.message};
    }
  };
  if (texts.listen) {
    std::tie(options.host, options.port) = checked("--listen", *texts.listen, ParseListen);
  }
  if (texts.pty_link) {
    options.pty_link = checked("--pty-link", *texts.pty_link, [](std::string_view path) {
      if (path.empty()) {
        throw UsageError{Tr("the link needs a path")};
      }
      return std::string(path);
    });
    options.pty = true;
  }
  for (const std::string& node : texts.nodes) {
    options.nodes.push_back(checked("--node", node, ParseNode));
  }
  for (const std::string& injection : texts.injections) {
    options.injections.push_back(checked("--inject", injection, ParseInjection));
  }
  if (texts.close_after) {
    options.close_after = checked("--close-after", *texts.close_after,
                                  [](std::string_view n) { return Integer("N", n, 1, INT_MAX); });
  }
  CheckAddressesDiffer(options.nodes);
  if (options.pty && !kHasPty) {
    throw UsageError{Tr("--pty and --pty-link: Windows has no pty; the simulator serves TCP only")};
  }
}

}  // namespace

CommandLine<ProgramOptions> ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app(Tr(kDescription), "tickwell-sim");
  HelpInCatalogLanguage(app);
  app.footer(Footer());
  AddVersionFlag(app);
  CommandLine<ProgramOptions> parsed;
  OptionTexts texts;
  // A repeated option other than --node and --inject takes the last value given; each takes
  // one value, so that a stray word after one is an error.
  app.add_option("--listen", texts.listen, Tr(kListenHelp))
      ->type_name("HOST:PORT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--pty", parsed.options.pty, Tr(kPtyHelp))->disable_flag_override();
  app.add_option("--pty-link", texts.pty_link, Tr(kPtyLinkHelp))
      ->type_name("PATH")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--node", texts.nodes, Tr(kNodeHelp))
      ->type_name("ADDR[,SETTING]...")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--inject", texts.injections, Tr(kInjectHelp))
      ->type_name("KIND")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--close-after", texts.close_after, Tr(kCloseAfterHelp))
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--show", parsed.options.show, Tr(kShowHelp))->disable_flag_override();

  if (ParseArguments(app, args, parsed)) {
    try {
      ApplyTexts(texts, parsed.options);
    } catch (const UsageError& error) {
      RefuseUsage(parsed, error.message);
    }
  }
  if (parsed.options.nodes.empty()) {
    parsed.options.nodes.push_back({.config = DefaultNodeConfig()});
  }
  return parsed;
}

}  // namespace tickwell::sim
