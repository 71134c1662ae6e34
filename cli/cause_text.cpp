#include "cli/cause_text.h"

#include "cli/gateway_address.h"
#include "cli/serial_open_hint.h"
#include "link/link_errors.h"
#include "messages/translate.h"
#include "platform/system_error_text.h"

namespace tickwell::cli {
namespace {

bool LinksOwn(int cause) {
  // Relies on the link's codes forming one unbroken range; any other non-zero cause is taken for a
  // system error.
  return cause >= kLinkAborted && cause <= kLinkReserved;
}

std::string Beside(std::string text, std::string_view where, std::string_view words) {
  text.append(" (");
  if (!where.empty()) {
    text.append(where).append(": ");
  }
  text.append(words).append(")");
  return text;
}

// "500 ms", or in seconds when whole: "10 s".
std::string Duration(std::chrono::milliseconds time) {
  const auto count = time.count();
  return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

}  // namespace

std::string CauseText(int cause, std::string_view where) {
  if (cause == 0 || LinksOwn(cause)) {
    return FormatLinkError(cause);
  }
  return Beside(FormatLinkError(cause), where, SystemErrorText(cause));
}

std::string ExchangeCauseText(int cause, std::chrono::milliseconds budget) {
  if (cause == kLinkTimeout) {
    return Beside(FormatLinkError(cause), {},
                  Filled(Tr("no answer within %1"), {Duration(budget)}));
  }
  return CauseText(cause);
}

std::string LossText(int cause) {
  const std::string text = cause == kLinkAborted ? Beside(FormatLinkError(cause), {},
                                                          Tr("the gateway closed the connection"))
                                                 : CauseText(cause);
  return Filled(Tr("the link was lost: %1"), {text});
}

std::string OpenFailureText(int cause, const Endpoint& gateway, const ConnectAttempt& attempt) {
  if (const auto* serial = std::get_if<SerialEndpoint>(&gateway)) {
    if (cause == 0 || LinksOwn(cause)) {
      return CauseText(cause);
    }
    return Beside(FormatLinkError(cause), serial->device,
                  SystemErrorText(cause) + SerialOpenHint(cause, serial->device));
  }
  // The text in front still shows the link's cause; the address and the words in parentheses come
  // from the failed attempt.
  if (attempt.cause != 0) {
    return Beside(FormatLinkError(cause), attempt.address, SystemErrorText(attempt.cause));
  }
  return CauseText(cause, GatewayName(gateway));
}

}  // namespace tickwell::cli
