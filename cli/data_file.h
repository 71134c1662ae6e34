#pragma once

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

// The lines of text, without their ends: "\r\n", "\n", or "\r" alone as old Mac files have.
std::vector<std::string_view> TextLines(std::string_view text);

// The number, from 1, of the line of text that holds the byte at offset, lines as TextLines
// takes them.
size_t LineNumberAt(std::string_view text, size_t offset);

}  // namespace tickwell::cli
