#pragma once

#include <string>
#include <string_view>

#include "cli/parsed.h"
#include "protocol/session.h"

namespace tickwell::cli {

// "HOST" or "HOST:PORT", PORT from 1 to 65535 and kDefaultGatewayPort when left out; the text,
// the host and the port trimmed as the dialog trims its fields. IPv6 literals are refused: the
// link asks the resolver for IPv4 addresses only; so are UnnamedCharacters and a serial port's
// name, which --usb takes.
Parsed<LanEndpoint> ParseGatewayAddress(std::string_view text);

// Why text cannot name a gateway, a host or a device, whatever its form: it holds a control
// character, bytes that are not UTF-8 or an invisible mark (what ShownText escapes), which no
// name does and no message could show as it is; empty when it holds none.
std::string UnnamedCharacters(std::string_view text);

// The --usb device: a device path as it is; "COMn", in any case, is the Windows port COMn, opened
// as the dialog opens a port known by its number (ComPortDevice).
SerialEndpoint SerialGateway(std::string_view device);

// How reports name a gateway: "HOST:PORT", or the serial device.
std::string GatewayName(const Endpoint& gateway);

}  // namespace tickwell::cli
