// A backup from arbitrary file bytes, through the reader of data files, and its restore to one
// gateway: the answer is nodes in range with their outputs from DO1 on, each node of a gateway
// once, or one line that names the file and shows no control byte; never an exception.
#include <string_view>

#include "cli/restore_work.h"
#include "cli/settings_file.h"
#include "tests/fuzz/cli_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tickwell;
  using namespace tickwell::fuzz;
  const std::optional<std::string> text = FileText(data, size);
  if (!text) {
    return 0;
  }
  const cli::Parsed<cli::Backup> backup = cli::ParseBackup(*text, "file");
  if (!backup.ok()) {
    CheckLine(backup.error, "file");
    return 0;
  }
  std::set<std::pair<std::string, int>> seen;
  for (const cli::BackupNode& node : backup.value.nodes) {
    Check(node.gateway.empty() == backup.value.nodes.front().gateway.empty(),
          "every line names its gateway, or none does");
    Check(seen.emplace(node.gateway, node.work.node).second, "each node of a gateway comes once");
    bool more = true;
    for (const std::optional<cli::OutputSetting>& output : node.work.settings) {
      Check(more || !output, "a backup's outputs run from DO1 without a gap");
      more = more && output.has_value();
    }
    Check(node.work.settings[0].has_value(), "a node has an output to write");
  }
  for (const std::string& note : backup.value.notes) {
    CheckLine(note, "file ");
  }
  const std::vector<Endpoint> gateways = {LanEndpoint{"10.0.0.5", "10003"}};
  const cli::Parsed<std::vector<cli::GatewayWork>> restore =
      cli::RestoreWork(backup.value, gateways, {}, "file");
  if (!restore.ok()) {
    CheckLine(restore.error, "file");
    return 0;
  }
  CheckWork(restore.value);
  Check(restore.value.size() == 1 && restore.value[0].nodes.size() == backup.value.nodes.size(),
        "a restore to one gateway takes every node");
  return 0;
}
