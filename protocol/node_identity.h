#pragma once

#include <atomic>

namespace tickwell {

// What the node said of itself in its last model reply.
struct NodeIdentity {
  std::atomic<int> node_id{0};
  std::atomic<int> model_code{0};
  std::atomic<int> extended_model_code{0};

  void Forget() {
    node_id = 0;
    model_code = 0;
    extended_model_code = 0;
  }
};

}  // namespace tickwell
