/*
 * Turns the text given for a gateway into the endpoint a session opens, and an endpoint back into
 * the name used in reports. A LAN address is split at its only colon and both halves are trimmed;
 * a refusal quotes the text as it was given, before trimming. A serial device is never refused
 * here.
 */
#include "cli/gateway_address.h"

#include <optional>
#include <string>

#include "cli/decimal.h"
#include "ui/rules/com_port.h"
#include "ui/rules/text_rules.h"

namespace tickwell::cli {

Parsed<LanEndpoint> ParseGatewayAddress(std::string_view given) {
  const auto refuse = [given](std::string_view why) {
    std::string text = Quoted(given);
    text.append(": ").append(why);
    return Parsed<LanEndpoint>::Failure(text);
  };
  // As the dialog trims its address and port fields.
  const std::string text = Trim(given);
  const size_t colon = text.find(':');
  // A bracket or a second colon: an IPv6 literal.
  if (text.starts_with('[') || colon != text.rfind(':')) {
    // With no colon at all both searches give npos, which are equal, so a bare host does not end
    // here.
    return refuse(
        "an IPv6 address, which the link cannot reach: it connects over IPv4 only; give an IPv4 "
        "address or a host name");
  }
  // Without a colon the count is npos and substr takes the whole text as the host.
  LanEndpoint gateway{Trim(std::string_view(text).substr(0, colon)), kDefaultGatewayPort};
  if (gateway.host.empty()) {
    return refuse("no host: HOST or HOST:PORT is wanted");
  }
  if (colon != std::string::npos) {
    const std::string port = Trim(std::string_view(text).substr(colon + 1));
    const std::optional<int64_t> number = WholeDecimal(port);
    // An empty port, as in "host:", gives no number and is refused too.
    if (!number || *number < 1 || *number > 65535) {
      std::string why = "the port ";
      why.append(Quoted(port)).append(" is not a number from 1 to 65535");
      return refuse(why);
    }
    // Written back from the number, so "00080" becomes "80".
    gateway.port = std::to_string(*number);
  }
  return {gateway, {}};
}

SerialEndpoint SerialGateway(std::string_view device) {
  // "COM12" passes on "12"; a bare "COM", a mixed-case "Com3" or "COM3x" is kept as a device path.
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
