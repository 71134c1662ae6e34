#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "link/gateway_link.h"
#include "link/link_errors.h"  // the causes that the session's calls return
#include "protocol/exchange.h"
#include "protocol/node_identity.h"
#include "protocol/node_mirror.h"
#include "protocol/response_handler.h"

namespace tickwell {

// A LAN gateway by its host and port texts, as the operator typed them.
struct LanEndpoint {
  std::string host;
  std::string port;
};
// The port a LAN gateway listens on unless it is set up otherwise: the dialog's port field
// starts with it, and tickwell-cli takes it for a HOST without one.
inline constexpr char kDefaultGatewayPort[] = "10003";
// A USB gateway by the serial device its driver presents.
struct SerialEndpoint {
  std::string device;
};
using Endpoint = std::variant<LanEndpoint, SerialEndpoint>;

// Work with one node through the process's link: the session owns the exchange, what the node
// said of itself and the mirror of its outputs, and the link's response handler, which decodes
// every reply into them.
class Session {
 public:
  explicit Session(GatewayLink& link);
  // Takes the handlers back from the link; the link itself stays as it is.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Registers the handler and opens the link to endpoint. 0, or the cause of the failure, after
  // which the handler stays registered. An abort or AbortForGood ends the open's waits too, with
  // kLinkAborted.
  int Open(const Endpoint& endpoint);
  // The node that every command goes to from now on. What the session knew of the node before
  // is forgotten, so that nothing of one node is ever taken for another's.
  void SelectNode(int node);
  // Takes the handlers back, then closes the link: no reply and no loss reaches the session
  // after this.
  void Close();

  // Told once, on the thread that saw it, when a link that this session opened is lost; the
  // next Open registers it with the link.
  void SetLossHandler(GatewayLink::LossHandler handler) { loss_handler_ = std::move(handler); }
  // 0, or the cause of the loss of the link opened last (see GatewayLink::LossCause).
  int LossCause() const { return link_.LossCause(); }
  // The open link's port has gone, with cause (see GatewayLink::ReportLost).
  void ReportLost(int cause) { link_.ReportLost(cause); }

  // Returns 0, kLinkAborted, kLinkTimeout or the cause of a failed send (see Exchange).
  int SendCommand(std::string_view command) { return exchange_.SendCommand(command); }
  void Abort() { exchange_.Abort(); }
  void ClearAbort() { exchange_.ClearAbort(); }
  void AbortForGood() { exchange_.AbortForGood(); }

  const NodeIdentity& identity() const { return identity_; }
  NodeMirror& mirror() { return mirror_; }

 private:
  GatewayLink& link_;
  NodeIdentity identity_;
  NodeMirror mirror_;
  Exchange exchange_;
  GatewayLink::LossHandler loss_handler_;
};

}  // namespace tickwell
