// Two names of one gateway are one gateway: by a table with addresses given, and tickwell-cli run
// with localhost and 127.0.0.1 against the real simulator.
#include "cli/same_gateway.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "cli/gateway_address.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/site_gateway.h"

namespace tickwell::cli {
namespace {

using namespace std::chrono_literals;

// The nodes of each gateway by name, "a:1 1 3 2", and the notes.
std::vector<std::string> Shown(const RunWork& work) {
  std::vector<std::string> shown;
  for (const GatewayWork& gateway : work.gateways) {
    std::string line = GatewayName(gateway.gateway);
    for (const NodeWork& node : gateway.nodes) {
      line.append(" ").append(std::to_string(node.node));
    }
    shown.push_back(line);
  }
  shown.insert(shown.end(), work.notes.begin(), work.notes.end());
  return shown;
}

TEST(SameGateway, NamesOfOneAddressAreOneGatewayUnderTheFirstName) {
  const std::map<std::string, std::string> addresses = {
      {"a:1", "10.0.0.1:1"}, {"b:1", "10.0.0.1:1"}, {"c:1", "10.0.0.2:1"}, {"a:2", "10.0.0.1:2"}};
  const AddressOf address_of = [&addresses](const Endpoint& gateway) {
    const auto found = addresses.find(GatewayName(gateway));
    return found == addresses.end() ? std::string() : found->second;
  };
  const auto lan = [](const char* host, const char* port) {
    return Endpoint{LanEndpoint{host, port}};
  };
  const auto row = [](int node, size_t line) {
    return NodeWork{node, {}, DataPlace{.file = "p", .number = line}};
  };
  const std::string same = "b:1 and a:1 are one gateway, at 10.0.0.1:1";
  const struct {
    std::vector<GatewayWork> gateways;
    std::vector<std::string> shown;  // empty: refused
    std::string refusal;
  } cases[] = {
      // A plan's rows: the later name's nodes after the first's.
      {{{lan("a", "1"), {row(1, 2), row(3, 4)}},
        {lan("c", "1"), {row(1, 5)}},
        {lan("b", "1"), {row(2, 3)}}},
       {"a:1 1 3 2", "c:1 1", same + ": worked on once, as a:1"},
       {}},
      {{{lan("a", "1"), {row(1, 2)}}, {lan("b", "1"), {row(1, 3)}}},
       {},
       "p line 3: node 1 of b:1 a second time (p line 2): " + same},
      // The command line's gateways, each with every node.
      {{{lan("a", "1"), {{1, {}, {}}, {2, {}, {}}}}, {lan("b", "1"), {{1, {}, {}}, {2, {}, {}}}}},
       {"a:1 1 2", same + ": worked on once, as a:1"},
       {}},
      // Another port, a host that does not resolve, a serial device: each a gateway of its own.
      {{{lan("a", "1"), {row(1, 2)}},
        {lan("a", "2"), {row(1, 3)}},
        {lan("x", "1"), {row(1, 4)}},
        {lan("y", "1"), {row(1, 5)}},
        {SerialEndpoint{"/dev/ttyUSB0"}, {row(1, 6)}}},
       {"a:1 1", "a:2 1", "x:1 1", "y:1 1", "/dev/ttyUSB0 1"},
       {}},
  };
  for (const auto& c : cases) {
    RunWork work;
    work.gateways = c.gateways;
    work.notes = {"a note before"};
    const Parsed<RunWork> joined = JoinSameGateways(work, address_of);
    EXPECT_EQ(joined.error, c.refusal);
    if (joined.ok()) {
      std::vector<std::string> shown = c.shown;
      shown.insert(shown.begin() + static_cast<ptrdiff_t>(joined.value.gateways.size()),
                   "a note before");
      EXPECT_EQ(Shown(joined.value), shown);
    }
  }
  // The link's own lookup: the first IPv4 address, in numbers.
  EXPECT_EQ(ConnectAddress(LanEndpoint{"127.0.0.1", "7"}), "127.0.0.1:7");
  EXPECT_EQ(ConnectAddress(LanEndpoint{"localhost", "7"}), "127.0.0.1:7");
  EXPECT_EQ(ConnectAddress(LanEndpoint{"tickwell-no-such-host.invalid", "7"}), "");
  EXPECT_EQ(ConnectAddress(SerialEndpoint{"/dev/ttyUSB0"}), "");
}

}  // namespace
}  // namespace tickwell::cli

namespace tickwell::test {
namespace {

using namespace std::chrono_literals;

const std::array<sim::ChannelState, 5> kBefore = {
    {{1, 5, 5}, {0, 10, 20}, {1, 3, 12}, {0, 30, 30}, {1, 1, 9}}};

// How many frames of the gateway write to node.
size_t Writes(const sim::Simulator& sim, const std::string& node) {
  size_t writes = 0;
  for (const std::string& frame : sim.Received()) {
    writes += frame.starts_with(node + "OC") || frame.starts_with(node + "OT") ? 1 : 0;
  }
  return writes;
}

TEST(CliSameGateway, TwoNamesOfAGatewayAreWorkedOnOverOneLink) {
  SiteGateway gateway({SiteNode(1, 1, kBefore), SiteNode(2, 1, kBefore)});
  const std::string port = std::to_string(gateway.sim().port());
  const std::string ip = "127.0.0.1:" + port;
  const std::string name = "localhost:" + port;
  const std::string same = name + " and " + ip + " are one gateway, at " + ip;

  // The same node under both names: refused before anything is sent.
  const std::string twice =
      TextFile("gateway,node,settings\n" + ip + ",1,DO1=on:7:7\n" + name + ",1,DO1=on:8:8\n");
  CliRun run = RunCli({"apply", "--plan", twice});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tickwell-cli: " + twice + " line 3: node 1 of " + name + " a second time (" +
                         twice + " line 2): " + same + " (see --help)\n");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(gateway.sim().Received().empty());

  // Other nodes under each: one link, one node after the other.
  const std::string two =
      TextFile("gateway,node,settings\n" + ip + ",1,DO1=on:7:7\n" + name + ",2,DO1=on:8:8\n");
  run = RunCli({"apply", "--plan", two, "--verbose"});
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.OutLines().size(), 3u) << run.out;
  EXPECT_NE(run.OutLines()[1].find(ip + "     1  Non-active  DO1=on:7:7"), std::string::npos);
  EXPECT_NE(run.OutLines()[2].find(ip + "     2  Non-active  DO1=on:8:8"), std::string::npos);
  EXPECT_TRUE(run.err.starts_with("tickwell-cli: " + same + ": worked on once, as " + ip + "\n"))
      << run.err;
  EXPECT_EQ(Count(run.err, " open: done in "), 1u) << run.err;

  // Given with --lan, each node is written once.
  gateway.sim().ClearReceived();
  run = RunCli({"--lan", name, "--lan", ip, "--node", "1", "apply", "DO2=on:9:9"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.OutLines().size(), 2u) << run.out;
  EXPECT_EQ(run.err, "tickwell-cli: " + ip + " and " + name + " are one gateway, at " + ip +
                         ": worked on once, as " + name + "\n");
  EXPECT_EQ(Writes(gateway.sim(), "01"), 6u);
}

}  // namespace
}  // namespace tickwell::test
