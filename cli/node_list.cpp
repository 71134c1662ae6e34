#include "cli/node_list.h"

#include <optional>
#include <string>

#include "cli/decimal.h"
#include "messages/translate.h"
#include "operator_input/node_address.h"

namespace tickwell::cli {
namespace {

std::optional<int> Address(std::string_view text) {
  const std::optional<int64_t> value = WholeDecimal(text);
  if (!value || !NodeInRange(*value)) {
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
    // Ranges are written 10:20 or, as other tools write them, 10-20; no address is negative.
    const size_t dash = item.find_first_of(":-");
    const std::optional<int> first = Address(item.substr(0, dash));
    const std::optional<int> last =
        dash == std::string_view::npos ? first : Address(item.substr(dash + 1));
    if (!first || !last) {
      const std::string range_end = std::to_string(kMaxNode);
      return Parsed<std::vector<int>>::Failure(
          item.size() == text.size()
              ? Filled(Tr("%1 is not a node address from %2 to %3 nor a range FIRST:LAST or "
                          "FIRST-LAST of them"),
                       {Quoted(item), "0", range_end})
              : Filled(Tr("%1 in %2 is not a node address from %3 to %4 nor a range FIRST:LAST "
                          "or FIRST-LAST of them"),
                       {Quoted(item), Quoted(text), "0", range_end}));
    }
    if (*first > *last) {
      return Parsed<std::vector<int>>::Failure(
          Filled(Tr("the range %1 ends before it starts"), {Quoted(item)}));
    }
    for (int node = *first; node <= *last; ++node) {
      nodes.push_back(node);
    }
    start = comma + 1;
  }
  return {std::move(nodes), {}};
}

}  // namespace tickwell::cli
