#include "app/command_line.h"

namespace tickwell {

// Raw with a delimiter: the text itself holds )".
const char kUsageText[] = R"usage(Usage: tickwell [OPTION]...
Sets up and runs the ON/OFF cycling of the digital outputs of an I/O node behind a
gateway, reached over the LAN or over USB.

  --port DEVICE[=DESCRIPTION]
                 also offer the serial device DEVICE for "USB接続", listed as
                 "DESCRIPTION (DEVICE)", or "Serial port (DEVICE)" without a
                 description; repeat for more. As with the system's ports, the
                 first one whose name holds "USB" is selected.
  --help         show this text and exit

Exit status: 0 when the dialog ends, 1 when sockets cannot be started, 2 for bad
options.
)usage";

namespace {
// A --port value: DEVICE or DEVICE=DESCRIPTION. Returns the error, empty when it is good.
std::string AddPort(std::string_view value, std::vector<DeviceRecord>& ports) {
  const size_t equals = value.find('=');
  const std::string device(value.substr(0, equals));
  if (device.empty()) {
    return "--port " + std::string(value) + ": the device is empty";
  }
  std::string description = kSerialPortDescription;
  if (equals != std::string_view::npos) {
    description = value.substr(equals + 1);
    if (description.empty()) {
      return "--port " + std::string(value) + ": the description after \"=\" is empty";
    }
  }
  ports.push_back(PathNamedPort(description, device));
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine parsed;
  for (size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    }
    if (arg.starts_with("--port=")) {
      parsed.error = AddPort(arg.substr(arg.find('=') + 1), parsed.ports);
    } else if (arg == "--port") {
      if (i + 1 == args.size()) {
        parsed.error = "--port needs a device";
      } else {
        parsed.error = AddPort(args[++i], parsed.ports);
      }
    } else {
      parsed.error = "unknown option \"" + std::string(arg) + "\"";
    }
  }
  return parsed;
}

}  // namespace tickwell
