#include "protocol/session.h"

namespace tickwell {

Session::Session(GatewayLink& link) : link_(link), exchange_(link) {}

Session::~Session() {
  link_.ClearLossHandler();
  link_.ClearHandler();
}

int Session::Open(const Endpoint& endpoint) {
  if (const auto* lan = std::get_if<LanEndpoint>(&endpoint)) {
    link_.SetMode(LinkMode::kLan);
    link_.SetHost(lan->host);
    link_.SetPort(lan->port);
  } else {
    link_.SetMode(LinkMode::kSerial);
    link_.SetSerialDevice(std::get<SerialEndpoint>(endpoint).device);
  }
  link_.SetHandler([target = ResponseTarget{identity_, mirror_}](const uint8_t* data, int length) {
    return HandleResponse(target, data, length);
  });
  link_.SetLossHandler(loss_handler_);
  return link_.OpenLink([this] { return exchange_.OpenCancelled(); });
}

void Session::SelectNode(int node) {
  link_.SetNode(node);
  identity_.Forget();
  mirror_.Forget();
}

void Session::Close() {
  link_.ClearLossHandler();
  link_.ClearHandler();
  link_.CloseLink();
}

}  // namespace tickwell
