#include "sim/options.h"

#include <gtest/gtest.h>

namespace tickwell::sim {
namespace {

TEST(ParseCommandLine, EveryOutcomeLeavesANodeToServe) {
  const std::vector<std::vector<std::string_view>> command_lines = {
      {}, {"--help"}, {"--pty", "-h"}, {"--bogus"}, {"--node", "255"}};
  for (const auto& args : command_lines) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_EQ(parsed.options.nodes.size(), 1u) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(parsed.options.nodes[0].config.address, 1);
  }
}

}  // namespace
}  // namespace tickwell::sim
