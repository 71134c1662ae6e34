#include "cli/csv.h"

#include "messages/translate.h"

namespace tickwell::cli {

std::string CsvJoined(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) {
      line.push_back(',');
    }
    const std::string& field = fields[i];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line.push_back('"');
    for (const char c : field) {
      // Doubles a quote inside the field: a"b is written as "a""b".
      line.append(c == '"' ? 2 : 1, c);
    }
    line.push_back('"');
  }
  return line;
}

Parsed<std::vector<std::string>> CsvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  size_t at = 0;
  while (at <= line.size()) {
    std::string& field = fields.back();
    if (at < line.size() && line[at] == '"') {
      for (++at;; ++at) {
        if (at >= line.size()) {
          return Parsed<std::vector<std::string>>::Failure(Tr("a quoted field is not closed"));
        }
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            field.push_back('"');
            ++at;
            continue;
          }
          ++at;
          break;
        }
        field.push_back(line[at]);
      }
      if (at < line.size() && line[at] != ',') {
        return Parsed<std::vector<std::string>>::Failure(Tr("text after a quoted field"));
      }
    } else {
      const size_t end = std::min(line.find(',', at), line.size());
      field.assign(line.substr(at, end - at));
      if (field.find('"') != std::string::npos) {
        return Parsed<std::vector<std::string>>::Failure(Tr("a quote inside an unquoted field"));
      }
      at = end;
    }
    if (at >= line.size()) {
      break;
    }
    ++at;  // the comma
    fields.emplace_back();
    if (at == line.size()) {
      break;
    }
  }
  return {fields, {}};
}

}  // namespace tickwell::cli
