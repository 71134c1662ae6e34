#include "cli/progress.h"

#include <algorithm>

#include "messages/translate.h"

namespace tickwell::cli {
namespace {

// A run that is over sooner is not worth a line that flashes past.
constexpr auto kDrawnAfter = std::chrono::milliseconds(500);

}  // namespace

Progress::Progress(Console& console, bool shown, bool scan, size_t total)
    : console_(console), shown_(shown), scan_(scan), total_(total) {}

Progress::~Progress() {
  if (drawn_) {
    console_.Status({});
  }
}

void Progress::NodeDone(bool good) {
  ++done_;
  good_ += good ? 1 : 0;
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  if (shown_ && elapsed >= kDrawnAfter) {
    drawn_ = true;
    console_.Status(Text(scan_, done_, total_, good_, elapsed));
  }
}

std::string Progress::Text(bool scan, size_t done, size_t total, size_t good,
                           std::chrono::steady_clock::duration elapsed) {
  std::string text = Filled(scan ? Tr("%1/%2 addresses, %3 found") : Tr("%1/%2 nodes, %3 fine"),
                            {std::to_string(done), std::to_string(total), std::to_string(good)});
  if (done != 0 && done < total) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(
        elapsed * static_cast<int64_t>(total - done) / static_cast<int64_t>(done));
    text += Filled(Tr(", about %1 s left"), {std::to_string(std::max<int64_t>(left.count(), 1))});
  }
  return text;
}

}  // namespace tickwell::cli
