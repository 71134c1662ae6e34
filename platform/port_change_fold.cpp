#include "platform/port_change_fold.h"

#include <cctype>

namespace tickwell {

bool PortChangeFold::IsNews(Event event, const std::string& port) {
  if (port.empty()) {
    return true;
  }
  std::string name = port;
  for (char& c : name) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto [last, inserted] = last_.try_emplace(name, event);
  if (inserted) {
    return true;
  }
  if (last->second == event) {
    return false;
  }
  last->second = event;
  return true;
}

}  // namespace tickwell
