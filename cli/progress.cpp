#include "cli/progress.h"

#include <algorithm>
#include <sstream>

namespace tickwell::cli {

Progress::Progress(Console& console, bool shown, bool scan, size_t total)
    : console_(console), shown_(shown), scan_(scan), total_(total) {
  if (shown_) {
    console_.Status(Text(scan_, 0, total_, 0, {}));
  }
}

Progress::~Progress() {
  if (shown_) {
    console_.Status({});
  }
}

void Progress::NodeDone(bool good) {
  ++done_;
  good_ += good ? 1 : 0;
  if (shown_) {
    console_.Status(Text(scan_, done_, total_, good_, std::chrono::steady_clock::now() - start_));
  }
}

std::string Progress::Text(bool scan, size_t done, size_t total, size_t good,
                           std::chrono::steady_clock::duration elapsed) {
  std::ostringstream text;
  text << done << "/" << total << (scan ? " addresses, " : " nodes, ") << good
       << (scan ? " found" : " fine");
  if (done != 0 && done < total) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(
        elapsed * static_cast<int64_t>(total - done) / static_cast<int64_t>(done));
    text << ", about " << std::max<int64_t>(left.count(), 1) << " s left";
  }
  return text.str();
}

}  // namespace tickwell::cli
