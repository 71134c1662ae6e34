#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/parsed.h"

namespace tickwell::cli {

// One CSV line of fields, each quoted when it holds a comma, a quote or a line end.
std::string CsvJoined(const std::vector<std::string>& fields);

// The fields of one CSV line, as CsvJoined writes them and spreadsheets export them: a field
// in double quotes may hold commas, and "" for a quote.
Parsed<std::vector<std::string>> CsvFields(std::string_view line);

}  // namespace tickwell::cli
