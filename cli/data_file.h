#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/parsed.h"

namespace tickwell::cli {

// A file given as data ("-" standard input), whole; refused when it cannot be read, is larger
// than any backup or plan would be, or holds a zero byte.
Parsed<std::string> ReadDataFile(const std::string& name);

// How messages name the file: its name, or "standard input" for "-".
std::string DataFileName(const std::string& name);

// The lines of text, without their ends ("\n" or "\r\n").
std::vector<std::string_view> TextLines(std::string_view text);

}  // namespace tickwell::cli
