#include "tests/cli/site_gateway.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace tickwell::test {

SiteGateway::SiteGateway(std::vector<sim::NodeConfig> nodes)
    : sim_(
          {.listen_host = "127.0.0.1", .listen_port = 0, .pty = false, .nodes = std::move(nodes)}) {
  EXPECT_EQ(sim_.Start(), 0);
}

sim::NodeConfig SiteNode(int address, int model, std::array<sim::ChannelState, 5> channels) {
  return {.address = address,
          .model = model,
          .extended = {},
          .id = address,
          .channels = channels,
          .running = false};
}

bool AnyWrite(const sim::Simulator& sim) {
  for (const std::string& frame : sim.Received()) {
    // A frame opens with a two-character node address, so "02OJ" yields "OJ".
    const std::string code = frame.substr(2, 2);
    if (code == "OC" || code == "OT" || code == "OL") {
      return true;
    }
  }
  return false;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string TextFile(const std::string& text) {
  // The process id separates test processes, the atomic counter the files of one process.
  static std::atomic<int> made{0};
  const std::string path = ::testing::TempDir() + "tickwell-cli-" + std::to_string(::getpid()) +
                           "-" + std::to_string(made++) + ".txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace tickwell::test
