#include "cli/port_list.h"

#include <nlohmann/json.hpp>

#include "operator_input/port_discovery.h"

namespace tickwell::cli {

std::vector<std::string> PortLines(DeviceSource& devices, bool json) {
  // A scan without a result is treated like one that found no ports: no lines come out, and
  // PortToSelect is not asked.
  const std::vector<PortEntry> ports = ScanSerialPorts(devices).value_or(std::vector<PortEntry>{});
  const size_t preferred = ports.empty() ? 0 : static_cast<size_t>(PortToSelect(ports, {}));
  size_t width = 0;
  for (const PortEntry& port : ports) {
    width = std::max(width, port.friendly_name.size());
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < ports.size(); ++i) {
    if (json) {
      const nlohmann::ordered_json entry = {{"name", ports[i].friendly_name},
                                            {"device", ports[i].device},
                                            {"preferred", i == preferred}};
      // With replace, a name that is not valid UTF-8 does not make dump throw.
      lines.push_back(entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } else {
      std::string name = ports[i].friendly_name;
      name.append(width - name.size(), ' ');
      lines.push_back((i == preferred ? "* " : "  ") + name + "  " + ports[i].device);
    }
  }
  return lines;
}

}  // namespace tickwell::cli
