// Port discovery on arbitrary device names: the input's lines are the friendly names of the
// present devices, and its first byte picks the entry selected before (none when past the end).
//
// An entry keeps its whole name and opens "\\.\COMn" for the number after the first "(COM"; a
// number too large for any port names none rather than a small one. The selection follows the rules
// for "USB" names and the previous choice.
#include <string>
#include <string_view>
#include <vector>

#include "operator_input/port_discovery.h"
#include "tests/fuzz/fuzz_check.h"

namespace tickwell::fuzz {
namespace {

constexpr std::string_view kComPrefix = "\\\\.\\COM";
constexpr std::string_view kLargestComNumber = "2147483647";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The number after the first "(COM", as text without leading zeros, capped as an int.
std::string ExpectedComNumber(const std::string& name) {
  const size_t start = name.find("(COM") + 4;
  size_t end = start;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') {
    ++end;
  }
  std::string digits = name.substr(start, end - start);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > kLargestComNumber.size() ||
      (digits.size() == kLargestComNumber.size() && digits > kLargestComNumber)) {
    return std::string(kLargestComNumber);
  }
  return digits.empty() ? "0" : digits;
}

void CheckEntry(const PortEntry& entry, const std::string& name) {
  Check(entry.friendly_name == name, "an entry shows the device's whole name");
  Check(entry.device.starts_with(kComPrefix), "an entry from a name opens a COM port");
  const size_t opening = name.find("(COM");
  Check(opening != std::string::npos && name.find(')', opening) != std::string::npos,
        "a COM entry comes from a name with (COM and a later )");
  const char next = name[opening + 4];
  Check((next >= '0' && next <= '9') || next == ')', "a digit or ) follows its (COM");
  Check(entry.device.substr(kComPrefix.size()) == ExpectedComNumber(name),
        "a COM entry opens the number after the first (COM, capped");
}

void CheckSelection(const std::vector<PortEntry>& ports, const std::string& previous) {
  const int selected = PortToSelect(ports, previous);
  if (ports.empty()) {
    Check(selected == 0, "an empty list selects its first place");
    return;
  }
  Check(selected >= 0 && static_cast<size_t>(selected) < ports.size(), "an entry is selected");
  const auto holds_usb = [&](size_t i) {
    return ports[i].friendly_name.find("USB") != std::string::npos;
  };
  size_t first_usb = 0;
  while (first_usb < ports.size() && !holds_usb(first_usb)) {
    ++first_usb;
  }
  if (first_usb < ports.size()) {
    Check(static_cast<size_t>(selected) == first_usb, "the first USB name is selected");
    return;
  }
  size_t last_previous = ports.size();
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!previous.empty() && ports[i].device == previous) {
      last_previous = i;
    }
  }
  Check(static_cast<size_t>(selected) == (last_previous < ports.size() ? last_previous : 0),
        "without USB the last entry of the previous device is kept, else the first");
}

}  // namespace
}  // namespace tickwell::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  if (size == 0) {
    return 0;
  }
  std::vector<PortEntry> ports;
  for (const std::string& name :
       Lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1))) {
    const size_t before = ports.size();
    AddPortFromFriendlyName(ports, name);
    Check(ports.size() <= kMaxPorts, "the list holds at most 256 entries");
    Check(ports.size() - before <= (before < kMaxPorts ? 1u : 0u),
          "a name adds at most one entry, none to a full list");
    if (ports.size() > before) {
      CheckEntry(ports.back(), name);
    }
  }
  const std::string previous = data[0] < ports.size() ? ports[data[0]].device : std::string();
  CheckSelection(ports, previous);
  return 0;
}
