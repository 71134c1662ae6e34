/*
 * Loads a whole text file or standard input into memory, with a limit on size, and splits text
 * into lines. The lines are views, so the text must outlive them.
 */
#include "cli/data_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace tickwell::cli {
namespace {

// A plan of every address of a few hundred gateways stays far below this.
constexpr size_t kLargestFile = 4 * 1024 * 1024;

}  // namespace

std::string DataFileName(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

Parsed<std::string> ReadDataFile(const std::string& name) {
  const auto refuse = [&name](const std::string& why) {
    return Parsed<std::string>::Failure(DataFileName(name) + ": " + why);
  };
  // Holds only a file opened here. For standard input it stays null, and a null pointer is never
  // passed to fclose.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, std::fclose);
  std::FILE* file = stdin;
  if (name != "-") {
    owned.reset(std::fopen(name.c_str(), "rb"));
    if (!owned) {
      return refuse("cannot be opened (" + std::generic_category().message(errno) + ")");
    }
    file = owned.get();
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text.append(buffer, got);
    // Checked after each block, so an endless input stops at most 8192 bytes past the limit;
    // exactly 4 MiB is accepted.
    if (text.size() > kLargestFile) {
      return refuse("larger than 4 MiB");
    }
    // A short read means the end or an error; ferror tells them apart below.
    if (got < sizeof buffer) {
      break;
    }
  }
  if (std::ferror(file)) {
    return refuse("cannot be read (" + std::generic_category().message(errno) + ")");
  }
  if (text.find('\0') != std::string::npos) {
    return refuse("holds a zero byte: not a text file");
  }
  return {text, {}};
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    // A line end at the end of the text adds no empty line, but one in the middle does: "a\n\nb\n"
    // gives "a", "" and "b".
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

}  // namespace tickwell::cli
