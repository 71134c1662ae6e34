#pragma once

#include <atomic>
#include <string_view>

#include "link/frame_tap.h"

namespace tickwell::cli {

// Which node the latest model reply came from. Replies are not matched to commands, so a node
// that answers after its budget would otherwise answer for the next node asked.
class ReplySource {
 public:
  static constexpr int kNone = -1;

  // The link's tap; received frames on the receive thread, before the reply is counted.
  void Frame(FrameDirection direction, std::string_view frame);

  int model_reply_node() const { return model_reply_node_.load(); }

 private:
  std::atomic<int> model_reply_node_{kNone};
};

}  // namespace tickwell::cli
