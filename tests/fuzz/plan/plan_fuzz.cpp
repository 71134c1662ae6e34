// A site's plan from arbitrary file bytes, through the reader of data files: the answer is a
// plan whose gateways, nodes and times lie in range, each node of a gateway once, or one line
// that names the file and shows no control byte; never an exception.
#include <string_view>

#include "cli/plan.h"
#include "tests/fuzz/cli_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const std::optional<std::string> text = FileText(data, size);
  if (!text) {
    return 0;
  }
  const cli::Parsed<std::vector<cli::GatewayWork>> plan = cli::ParsePlan(*text, "file");
  if (!plan.ok()) {
    CheckLine(plan.error, "file");
    Check(plan.value.empty(), "a refused plan holds no work");
    return 0;
  }
  CheckWork(plan.value);
  for (const cli::GatewayWork& gateway : plan.value) {
    Check(std::holds_alternative<LanEndpoint>(gateway.gateway), "a plan's gateways are LAN ones");
  }
  return 0;
}
