#pragma once

#include <map>
#include <string>

namespace tickwell {

// Windows tells one port's arrival or removal twice, in the broadcast for ports and in the
// notification for the COM port interface, in either order, and a driver may send only one of
// them. The fold lets the first through and takes the second for the same event: a port's
// message is news only when it differs from the last one told for that port.
class PortChangeFold {
 public:
  enum class Event { kArrival, kRemoval };

  // Whether the arrival or removal of port ("COM3", in any case) is news; always for a port
  // without a name, which cannot be matched.
  bool IsNews(Event event, const std::string& port);

 private:
  std::map<std::string, Event> last_;  // by the port's name in upper case
};

}  // namespace tickwell
