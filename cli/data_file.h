#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parsed.h"

namespace tickwell::cli {

// A file given as data ("-" standard input, read as bytes), whole, as DataText gives it;
// refused when it cannot be read or is larger than any backup or plan would be.
Parsed<std::string> ReadDataFile(const std::string& name);

// A data file's bytes as text, whichever program saved them: without a byte order mark
// (UTF-8's, as Excel writes it, or UTF-16's, whose text is turned into UTF-8, as Windows
// PowerShell 5 writes it). Refused, with the line, when a zero byte or another control
// character than a tab or a line end is in it. name names the file in the messages.
Parsed<std::string> DataText(std::string_view bytes, const std::string& name);

// How messages name the file: its name, escaped, or "standard input" for "-".
std::string DataFileName(const std::string& name);

// Where a row or an entry of a data file was read. It is named only when told, so that a
// message composed in English for JSON names it in English too.
struct DataPlace {
  std::string file;    // as given: "-" for standard input
  bool entry = false;  // an entry of a JSON list, or else a line
  size_t number = 0;   // from 1

  bool operator==(const DataPlace&) const = default;
};

// "site.csv line 4", "standard input entry 2"; empty without a place.
std::string PlaceName(const std::optional<DataPlace>& place);

// The lines of text, without their ends: "\r\n", "\n", or "\r" alone as old Mac files have.
std::vector<std::string_view> TextLines(std::string_view text);

// The number, from 1, of the line of text that holds the byte at offset, lines as TextLines
// takes them.
size_t LineNumberAt(std::string_view text, size_t offset);

}  // namespace tickwell::cli
