#include "cli/gateway_address.h"

#include <optional>
#include <string>

#include "cli/decimal.h"
#include "cli/field_text.h"
#include "messages/translate.h"
#include "operator_input/com_port.h"
#include "operator_input/text_rules.h"

namespace tickwell::cli {
namespace {

// "COMn", in any case.
bool ComPortName(std::string_view text) {
  const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return text.size() > 3 && lower(text[0]) == 'c' && lower(text[1]) == 'o' &&
         lower(text[2]) == 'm' && text.find_first_not_of("0123456789", 3) == std::string_view::npos;
}

// What --usb takes, which names no host: "COMn", "\\.\COMn", "/dev/...".
bool SerialPortName(std::string_view text) {
  return ComPortName(text) || text.starts_with("/dev/") || text.starts_with("\\\\.\\");
}

}  // namespace

std::string UnnamedCharacters(std::string_view text) {
  if (const size_t at = ControlCharacterAt(text); at != std::string::npos) {
    return Filled(Tr("holds a control character, %1"), {ShownText(text.substr(at, 1))});
  }
  if (ShownText(text) != text) {
    return Tr("holds bytes that are not UTF-8 text, or an invisible mark, as no name does");
  }
  return {};
}

Parsed<LanEndpoint> ParseGatewayAddress(std::string_view given) {
  const auto refuse = [given](std::string_view why) {
    std::string text = Quoted(given);
    text.append(": ").append(why);
    return Parsed<LanEndpoint>::Failure(text);
  };
  // As the dialog trims its address and port fields.
  const std::string text = Trim(given);
  if (const std::string why = UnnamedCharacters(text); !why.empty()) {
    return refuse(why);
  }
  if (SerialPortName(text)) {
    return refuse(Tr(
        "a serial port, not a LAN gateway HOST[:PORT]; a USB gateway is given with --usb DEVICE"));
  }
  if (text.find_first_of("/\\") != std::string::npos) {
    return refuse(Tr("not a host name: HOST or HOST:PORT is wanted"));
  }
  const size_t colon = text.find(':');
  // A bracket or a second colon: an IPv6 literal.
  if (text.starts_with('[') || colon != text.rfind(':')) {
    return refuse(
        Tr("an IPv6 address, which the link cannot reach: it connects over IPv4 only; give an IPv4 "
           "address or a host name"));
  }
  LanEndpoint gateway{Trim(std::string_view(text).substr(0, colon)), kDefaultGatewayPort};
  if (gateway.host.empty()) {
    return refuse(Tr("no host: HOST or HOST:PORT is wanted"));
  }
  if (colon != std::string::npos) {
    const std::string port = Trim(std::string_view(text).substr(colon + 1));
    const std::optional<int64_t> number = WholeDecimal(port);
    if (!number || *number < 1 || *number > 65535) {
      return refuse(Filled(Tr("the port %1 is not a number from 1 to 65535"), {Quoted(port)}));
    }
    gateway.port = std::to_string(*number);
  }
  return {gateway, {}};
}

SerialEndpoint SerialGateway(std::string_view device) {
  return {ComPortName(device) ? ComPortDevice(device.substr(3)) : std::string(device)};
}

std::string GatewayName(const Endpoint& gateway) {
  if (const auto* lan = std::get_if<LanEndpoint>(&gateway)) {
    return lan->host + ":" + lan->port;
  }
  return std::get<SerialEndpoint>(gateway).device;
}

}  // namespace tickwell::cli
