/*
 * Keeps the node address from the latest received "md" frame in an atomic, so that another thread
 * can ask for it.
 */
#include "cli/reply_source.h"

#include <charconv>

namespace tickwell::cli {

void ReplySource::Frame(FrameDirection direction, std::string_view frame) {
  if (direction != FrameDirection::kReceived || frame.size() < 4 || frame.substr(2, 2) != "md") {
    return;
  }
  int node = kNone;
  const auto result = std::from_chars(frame.data(), frame.data() + 2, node, 16);
  // Both characters must be hex digits: "1f" stores 31, "1g" stores kNone.
  model_reply_node_.store(result.ec == std::errc() && result.ptr == frame.data() + 2 ? node
                                                                                     : kNone);
}

}  // namespace tickwell::cli
