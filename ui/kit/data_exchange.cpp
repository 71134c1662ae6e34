/*
 * Looks an ID up in the dialog's template and, only when it is found, points the wrapper at the
 * dialog; a throw leaves the wrapper unchanged.
 */
#include "ui/kit/data_exchange.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tickwell::kit {

void DataExchange::Control(int id, kit::Control& wrapper) {
  const bool known = std::any_of(template_.controls.begin(), template_.controls.end(),
                                 [id](const ControlTemplate& c) { return c.id == id; });
  if (!known) {
    throw std::logic_error("no control " + std::to_string(id) + " in the dialog template");
  }
  wrapper.dialog_ = &dialog_;
  wrapper.id_ = id;
}

}  // namespace tickwell::kit
