#include "cli/csv_report.h"

#include "cli/csv.h"

namespace tickwell::cli {
namespace {

bool ShowsFacts(Command command) {
  return command == Command::kIdentify || command == Command::kScan;
}

std::vector<std::string> Columns(Command command) {
  std::vector<std::string> columns{"gateway", "node", "ok", "error"};
  if (ShowsFacts(command)) {
    columns.insert(columns.end(), {"model", "model_code", "extended_code", "id", "outputs"});
  } else {
    columns.push_back("running");
    for (int k = 1; k <= kMaxOutputs; ++k) {
      columns.push_back("DO" + std::to_string(k));
    }
  }
  return columns;
}

// "on:10:20", the word of one output without its name.
std::string OutputValue(const OutputSetting& output) {
  const std::string word = SettingWord(0, output);
  // Cuts up to and including the first equals sign. Without one, npos + 1 wraps to 0 and the whole
  // word stays.
  return word.substr(word.find('=') + 1);
}

}  // namespace

std::string CsvHeader(Command command, bool timed) {
  std::vector<std::string> columns = Columns(command);
  if (timed) {
    columns.insert(columns.begin(), {"round", "time"});
    columns.push_back("reopened");
  }
  return CsvJoined(columns);
}

std::string CsvLine(Command command, const NodeReport& report,
                    const std::optional<RoundStamp>& stamp) {
  if (stamp) {
    return CsvJoined({std::to_string(stamp->round), stamp->time}) + "," + CsvLine(command, report) +
           (report.reopened ? ",true" : ",false");
  }
  std::vector<std::string> fields{report.gateway, std::to_string(report.node),
                                  report.fine() ? "true" : "false", report.error.english};
  if (ShowsFacts(command)) {
    if (report.facts) {
      const NodeFacts& facts = *report.facts;
      fields.insert(fields.end(), {facts.model_name, std::to_string(facts.model_code),
                                   std::to_string(facts.extended_code), std::to_string(facts.id),
                                   std::to_string(facts.outputs)});
    } else {
      fields.resize(fields.size() + 5);
    }
    return CsvJoined(fields);
  }
  if (report.settings) {
    fields.push_back(report.settings->running ? "true" : "false");
    for (const OutputSetting& output : report.settings->outputs) {
      fields.push_back(OutputValue(output));
    }
  }
  fields.resize(Columns(command).size());
  return CsvJoined(fields);
}

}  // namespace tickwell::cli
