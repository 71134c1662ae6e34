#include "cli/run_work.h"

namespace tickwell::cli {

size_t RunWork::node_count() const {
  size_t count = 0;
  for (const GatewayWork& gateway : gateways) {
    count += gateway.nodes.size();
  }
  return count;
}

}  // namespace tickwell::cli
