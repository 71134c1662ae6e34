#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "messages/translate.h"

namespace tickwell {
namespace {

constexpr const char* kDescription = Marked(
    "Sets up and runs the ON/OFF cycling of the digital outputs of an I/O node behind a "
    "gateway, reached over the LAN or over USB.");

constexpr const char* kPortHelp = Marked(
    "also offer the serial device DEVICE for \"%1\",\n"
    "listed as \"DESCRIPTION (DEVICE)\", or without a\n"
    "description as \"Serial port (DEVICE)\"; repeat for\n"
    "more. As with the system's ports, the first one\n"
    "whose name holds \"USB\" is selected.");

// The dialog's own name of its choice, in every language.
constexpr char kUsbChoice[] = "USB接続";

constexpr const char* kFooter = Marked(
    "Exit status: 0 when the dialog ends, 1 when sockets cannot be started, 2 for bad\n"
    "options.");

// A --port value: DEVICE or DEVICE=DESCRIPTION. Returns the error, empty when it is good.
std::string AddPort(std::string_view value, std::vector<DeviceRecord>& ports) {
  const size_t equals = value.find('=');
  const std::string device(value.substr(0, equals));
  if (device.empty()) {
    return Filled(Tr("--port %1: the device is empty"), {value});
  }
  std::string description = kSerialPortDescription;
  if (equals != std::string_view::npos) {
    description = value.substr(equals + 1);
    if (description.empty()) {
      return Filled(Tr("--port %1: the description after \"=\" is empty"), {value});
    }
  }
  ports.push_back(PathNamedPort(description, device));
  return {};
}

}  // namespace

CommandLine<AppOptions> ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app(Tr(kDescription), "tickwell");
  HelpInCatalogLanguage(app);
  app.footer(Tr(kFooter));
  AddVersionFlag(app);
  std::vector<std::string> port_texts;
  // One value each, so that a stray word after one is an error.
  app.add_option("--port", port_texts, Filled(Tr(kPortHelp), {kUsbChoice}))
      ->type_name("DEVICE[=DESCRIPTION]")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  CommandLine<AppOptions> parsed;
  if (!ParseArguments(app, args, parsed)) {
    return parsed;
  }
  for (const std::string& text : port_texts) {
    if (std::string error = AddPort(text, parsed.options.ports); !error.empty()) {
      RefuseUsage(parsed, std::move(error));
      return parsed;
    }
  }
  return parsed;
}

}  // namespace tickwell
