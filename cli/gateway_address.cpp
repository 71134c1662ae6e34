#include "cli/gateway_address.h"

#include <optional>
#include <string>

#include "cli/decimal.h"
#include "ui/rules/com_port.h"

namespace tickwell::cli {

Parsed<LanEndpoint> ParseGatewayAddress(std::string_view text) {
  const size_t colon = text.find(':');
  LanEndpoint gateway{std::string(text.substr(0, colon)), kDefaultGatewayPort};
  if (gateway.host.empty()) {
    return Parsed<LanEndpoint>::Failure(Quoted(text) + " has no host");
  }
  if (colon != std::string_view::npos) {
    const std::optional<int64_t> port = WholeDecimal(text.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) {
      return Parsed<LanEndpoint>::Failure(Quoted(text) +
                                          ": the port must be a number from 1 to 65535");
    }
    gateway.port = std::to_string(*port);
  }
  return {gateway, {}};
}

SerialEndpoint SerialGateway(std::string_view device) {
  const bool com = device.size() > 3 &&
                   (device.substr(0, 3) == "COM" || device.substr(0, 3) == "com") &&
                   device.find_first_not_of("0123456789", 3) == std::string_view::npos;
  return {com ? ComPortDevice(device.substr(3)) : std::string(device)};
}

std::string GatewayName(const Endpoint& gateway) {
  if (const auto* lan = std::get_if<LanEndpoint>(&gateway)) {
    return lan->host + ":" + lan->port;
  }
  return std::get<SerialEndpoint>(gateway).device;
}

}  // namespace tickwell::cli
