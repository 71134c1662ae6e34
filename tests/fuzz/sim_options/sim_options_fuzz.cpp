// The simulator's command line from arbitrary bytes: the input's zero bytes separate the
// arguments. Whatever they are, parsing ends with a result, never an escaped exception, and a
// command line taken without an error describes nodes that the simulator can play.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/options.h"
#include "sim/wire.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

// The address set spans the whole list, so a duplicate shows however far apart its two nodes
// stand.
void CheckNodes(const std::vector<sim::NodeSetup>& nodes) {
  std::set<int> addresses;
  for (const sim::NodeSetup& node : nodes) {
    const sim::NodeConfig& config = node.config;
    Check(config.address >= 0 && config.address <= 254, "a node address lies from 0 to 254");
    Check(addresses.insert(config.address).second, "no address is served twice");
    // A byte's 0 to 255 less the offset 0x20 gives -32 to 223, tested before the conversion to a
    // byte.
    Check(config.model >= -0x20 && config.model <= 0xFF - 0x20 &&
              sim::SmallNumberByte(config.model) != sim::kEndByte,
          "a model code travels as one byte that is not the end byte");
    Check(!config.extended || (*config.extended >= -0x20 && *config.extended <= 0xFF - 0x20 &&
                               sim::SmallNumberByte(*config.extended) != sim::kEndByte),
          "an extended code travels as one byte that is not the end byte");
    // IDs count down from 0x2F: byte 0 is ID 47, byte 255 is ID -208.
    Check(config.id >= 0x2F - 0xFF && config.id <= 0x2F && sim::IdByte(config.id) != sim::kEndByte,
          "a node ID travels as one byte that is not the end byte");
    Check(node.delay.count() >= 0, "a reply is never early");
  }
}

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const CommandLine<sim::ProgramOptions> parsed = sim::ParseCommandLine(
      ZeroSeparated(std::string_view(reinterpret_cast<const char*>(data), size)));
  Check(!parsed.options.nodes.empty(), "there is always a node to serve");
  Check(parsed.run || !parsed.text.empty(), "a command line that does not run says why");
  if (parsed.run) {
    CheckNodes(parsed.options.nodes);
    Check(parsed.options.close_after >= 0, "a close count is never negative");
  }
  return 0;
}
