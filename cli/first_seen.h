#pragma once

#include <algorithm>
#include <vector>

namespace tickwell::cli {

template <typename T>
struct FirstSeenValues {
  std::vector<T> values;    // each once, in the order first seen
  std::vector<T> repeated;  // those given more than once, each once, in the same order
};

// values with each repeat left out; key(value) tells which values are the same.
template <typename T, typename Key>
FirstSeenValues<T> FirstSeen(const std::vector<T>& values, Key key) {
  FirstSeenValues<T> seen;
  const auto same_as = [&key](const T& value) {
    return [&key, k = key(value)](const T& other) { return key(other) == k; };
  };
  for (const T& value : values) {
    if (std::none_of(seen.values.begin(), seen.values.end(), same_as(value))) {
      seen.values.push_back(value);
    } else if (std::none_of(seen.repeated.begin(), seen.repeated.end(), same_as(value))) {
      seen.repeated.push_back(value);
    }
  }
  return seen;
}

}  // namespace tickwell::cli
