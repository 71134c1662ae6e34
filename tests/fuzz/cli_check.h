// What the tickwell-cli targets check of what a reader of outside input gives: a refusal is one
// line that a terminal shows as it is, and what is taken lies in range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cli/data_file.h"
#include "cli/field_text.h"
#include "cli/gateway_address.h"
#include "cli/node_work.h"
#include "command_line/shown_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {

// A refusal or a note: one line, holding nothing that escaping would change.
inline void CheckLine(const std::string& text, std::string_view starts) {
  Check(!text.empty() && text.starts_with(starts), "a refusal names what it refuses");
  if (ShownText(text) != text) {
    std::fprintf(stderr, "refusal, escaped: %s\n", ShownText(text).c_str());
  }
  Check(ShownText(text) == text, "a refusal is one line without a control byte");
}

// The text of a file of these bytes, named "file", through the reader of data files; nothing
// once its refusal has been checked.
inline std::optional<std::string> FileText(const uint8_t* data, size_t size) {
  cli::Parsed<std::string> text =
      cli::DataText(std::string_view(reinterpret_cast<const char*>(data), size), "file");
  if (!text.ok()) {
    CheckLine(text.error, "file");
    return std::nullopt;
  }
  return std::move(text.value);
}

inline void CheckSettings(const cli::SettingsChange& settings) {
  for (const std::optional<cli::OutputSetting>& output : settings) {
    Check(!output || (output->on_time >= 1 && output->on_time <= 255 && output->off_time >= 1 &&
                      output->off_time <= 255),
          "a time lies from 1 to 255");
  }
}

inline void CheckGateway(const Endpoint& gateway) {
  if (const auto* lan = std::get_if<LanEndpoint>(&gateway)) {
    Check(!lan->host.empty() && cli::ControlCharacterAt(lan->host) == std::string::npos,
          "a host is named, without a control byte");
    Check(lan->host.find_first_of(":/\\") == std::string::npos,
          "a host holds no port, path or serial device");
    const cli::Parsed<LanEndpoint> again = cli::ParseGatewayAddress(cli::GatewayName(gateway));
    Check(again.ok() && again.value.host == lan->host && again.value.port == lan->port,
          "a gateway's name reads back as the gateway");
    Check(!lan->port.empty() && lan->port.size() <= 5 &&
              lan->port.find_first_not_of("0123456789") == std::string::npos &&
              std::stoi(lan->port) >= 1 && std::stoi(lan->port) <= 65535,
          "a port lies from 1 to 65535");
  } else {
    const std::string& device = std::get<SerialEndpoint>(gateway).device;
    Check(!device.empty() && cli::ControlCharacterAt(device) == std::string::npos,
          "a device is named, without a control byte");
  }
}

// Work read from a file: every node in range, on a gateway in range, each node of a gateway
// once, each with settings to write.
inline void CheckWork(const std::vector<cli::GatewayWork>& work) {
  Check(!work.empty(), "taken work has a gateway");
  std::set<std::string> gateways;
  for (const cli::GatewayWork& gateway : work) {
    CheckGateway(gateway.gateway);
    Check(gateways.insert(cli::GatewayName(gateway.gateway)).second, "each gateway comes once");
    Check(!gateway.nodes.empty(), "each gateway has a node");
    std::set<int> nodes;
    for (const cli::NodeWork& node : gateway.nodes) {
      Check(node.node >= 0 && node.node <= 254, "a node lies from 0 to 254");
      Check(nodes.insert(node.node).second, "each node of a gateway comes once");
      CheckSettings(node.settings);
      Check(node.settings[0].has_value() || node.settings[1].has_value() ||
                node.settings[2].has_value() || node.settings[3].has_value() ||
                node.settings[4].has_value(),
            "a node has an output to write");
      CheckLine(cli::PlaceName(node.origin), "file ");
    }
  }
}

}  // namespace tickwell::fuzz
