#pragma once

#include <string>
#include <vector>

#include "sim/simulator.h"

namespace tickwell::test {

// A simulated gateway on loopback TCP, started.
class SiteGateway {
 public:
  explicit SiteGateway(std::vector<sim::NodeConfig> nodes);
  std::string lan() const { return "127.0.0.1:" + std::to_string(sim_.port()); }
  sim::Simulator& sim() { return sim_; }

 private:
  sim::Simulator sim_;
};

// A node of model code model at address, its outputs as given (those past its count unused).
sim::NodeConfig SiteNode(int address, int model, std::array<sim::ChannelState, 5> channels);

// Whether any frame the gateway received writes to a node ("OC" or "OT") or starts or stops it.
bool AnyWrite(const sim::Simulator& sim);

// How often part occurs in text.
size_t Count(const std::string& text, const std::string& part);

// A file of text in the test's temporary folder, under a name of its own; its path.
std::string TextFile(const std::string& text);

}  // namespace tickwell::test
