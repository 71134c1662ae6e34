#include "cli/node_list.h"

#include <optional>
#include <string>

#include "cli/decimal.h"

namespace tickwell::cli {
namespace {

constexpr int kMaxNode = 254;

std::optional<int> Address(std::string_view text) {
  const std::optional<int64_t> value = WholeDecimal(text);
  if (!value || *value < 0 || *value > kMaxNode) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

}  // namespace

Parsed<std::vector<int>> ParseNodeList(std::string_view text) {
  std::vector<int> nodes;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      comma = text.size();
    }
    const std::string_view item = text.substr(start, comma - start);
    const size_t colon = item.find(':');
    const std::optional<int> first = Address(item.substr(0, colon));
    const std::optional<int> last =
        colon == std::string_view::npos ? first : Address(item.substr(colon + 1));
    if (!first || !last) {
      return Parsed<std::vector<int>>::Failure(Quoted(item) + " is not a node address from 0 to " +
                                               std::to_string(kMaxNode) +
                                               " nor a range FIRST:LAST of them");
    }
    if (*first > *last) {
      return Parsed<std::vector<int>>::Failure("the range " + Quoted(item) +
                                               " ends before it starts");
    }
    for (int node = *first; node <= *last; ++node) {
      nodes.push_back(node);
    }
    start = comma + 1;
  }
  return {std::move(nodes), {}};
}

}  // namespace tickwell::cli
