#include "sim/simulator.h"

#include <cerrno>

#include "sim/gateway.h"
#include "sim/server.h"

namespace tickwell::sim {

// options_ is declared first and so is initialised first; the other members must read options_, as
// the parameter has been moved from by then.
Simulator::Simulator(SimulatorOptions options)
    : options_(std::move(options)),
      gateway_(std::make_unique<Gateway>(options_.nodes)),
      port_(options_.listen_port) {}

Simulator::~Simulator() {
  Stop();
}

int Simulator::Start() {
  if (server_) {
    return EALREADY;
  }
  // Kept in a local until it has started: a failure destroys it and leaves server_ null, so Start
  // can be tried again.
  auto server = std::make_unique<Server>(*gateway_, options_.log);
  if (const int error = server->Start(options_.listen_host, options_.listen_port, options_.pty)) {
    return error;
  }
  // With listen_port 0 this is the port the system chose. A later Start asks for
  // options_.listen_port again, so the port may then differ.
  port_ = server->port();
  pty_path_ = server->pty_path();
  server_ = std::move(server);
  return 0;
}

void Simulator::Stop() {
  // Does nothing when not started. port_ and pty_path_ keep their last values.
  server_.reset();
}

std::string Simulator::host() const {
  return options_.listen_host;
}

uint16_t Simulator::port() const {
  return port_;
}

std::string Simulator::pty_path() const {
  return pty_path_;
}

void Simulator::SetChannel(int address, int channel, ChannelState state) {
  gateway_->SetChannel(address, channel, state);
}

ChannelState Simulator::Channel(int address, int channel) const {
  return gateway_->Channel(address, channel);
}

void Simulator::SetRunning(int address, bool running) {
  gateway_->SetRunning(address, running);
}

bool Simulator::Running(int address) const {
  return gateway_->Running(address);
}

std::vector<Node> Simulator::Nodes() const {
  return gateway_->Nodes();
}

void Simulator::SetSilent(int address, bool silent) {
  gateway_->SetSilent(address, silent);
}

void Simulator::SetIgnoresTimes(int address, bool ignores) {
  gateway_->SetIgnoresTimes(address, ignores);
}

void Simulator::SetAnswerLimit(int address, int replies) {
  gateway_->SetAnswerLimit(address, replies);
}

void Simulator::SetReplyDelay(int address, std::chrono::milliseconds delay) {
  gateway_->SetReplyDelay(address, delay);
}

void Simulator::SetInjections(std::vector<Injection> before_each_reply) {
  gateway_->SetInjections(std::move(before_each_reply));
}

void Simulator::SetGreeting(std::string bytes) {
  gateway_->SetGreeting(std::move(bytes));
}

void Simulator::SendRaw(std::string bytes) {
  // Without a server there is no client to send to, and the bytes are dropped.
  if (server_) {
    server_->SendRaw(std::move(bytes));
  }
}

void Simulator::CloseAfterReplies(int n) {
  gateway_->CloseAfterReplies(n);
}

void Simulator::CloseConnections() {
  if (server_) {
    server_->CloseConnections(false);
  }
}

void Simulator::ResetConnections() {
  if (server_) {
    server_->CloseConnections(true);
  }
}

std::vector<std::string> Simulator::Received() const {
  return gateway_->Received();
}

void Simulator::ClearReceived() {
  gateway_->ClearReceived();
}

bool Simulator::WaitForReceived(size_t count, std::chrono::milliseconds timeout) const {
  return gateway_->WaitForReceived(count, timeout);
}

}  // namespace tickwell::sim
