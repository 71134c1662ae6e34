#include "cli/data_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "cli/field_text.h"
#include "cli/utf16_text.h"
#include "command_line/shown_text.h"
#include "messages/translate.h"
#include "platform/standard_input.h"

namespace tickwell::cli {
namespace {

// A plan of every address of a few hundred gateways stays far below this.
constexpr size_t kLargestFile = 4 * 1024 * 1024;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// The end of the line that starts at, or npos for the last line without an end.
size_t LineEnd(std::string_view text, size_t at) {
  return text.find_first_of("\r\n", at);
}

// The start of the next line after an end found at end.
size_t NextLine(std::string_view text, size_t end) {
  return end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

}  // namespace

std::string DataFileName(const std::string& name) {
  return name == "-" ? Tr("standard input") : ShownText(name);
}

std::string PlaceName(const std::optional<DataPlace>& place) {
  if (!place) {
    return {};
  }
  return Filled(place->entry ? Tr("%1 entry %2") : Tr("%1 line %2"),
                {DataFileName(place->file), std::to_string(place->number)});
}

Parsed<std::string> ReadDataFile(const std::string& name) {
  const auto refuse = [&name](const std::string& why) {
    return Parsed<std::string>::Failure(DataFileName(name) + ": " + why);
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned(nullptr, std::fclose);
  std::FILE* file = stdin;
  if (name != "-") {
    owned.reset(std::fopen(name.c_str(), "rb"));
    if (!owned) {
      return refuse(Filled(Tr("cannot be opened (%1)"), {std::generic_category().message(errno)}));
    }
    file = owned.get();
  } else {
    tickwell::ReadStandardInputAsBytes();
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, got);
    if (bytes.size() > kLargestFile) {
      return refuse(Tr("larger than 4 MiB"));
    }
    if (got < sizeof buffer) {
      break;
    }
  }
  if (std::ferror(file)) {
    return refuse(Filled(Tr("cannot be read (%1)"), {std::generic_category().message(errno)}));
  }
  return DataText(bytes, name);
}

Parsed<std::string> DataText(std::string_view bytes, const std::string& name) {
  std::string text;
  if (bytes.starts_with(kUtf16LittleMark) || bytes.starts_with(kUtf16BigMark)) {
    const bool big_endian = bytes.starts_with(kUtf16BigMark);
    const std::optional<std::string> utf8 = Utf8FromUtf16(bytes.substr(2), big_endian);
    if (!utf8) {
      return Parsed<std::string>::Failure(
          DataFileName(name) + ": " +
          Filled(Tr("not the UTF-16 text that its byte order mark (%1) says"),
                 {big_endian ? "FE FF" : "FF FE"}));
    }
    text = *utf8;
  } else {
    text = bytes.substr(bytes.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0);
  }
  if (const size_t at = ControlCharacterAt(text, "\t\r\n"); at != std::string::npos) {
    const std::string where = PlaceName(DataPlace{.file = name, .number = LineNumberAt(text, at)});
    return Parsed<std::string>::Failure(
        where + ": " +
        (text[at] == '\0'
             ? Tr("holds a zero byte: not a text file in UTF-8")
             : Filled(Tr("holds a control character, %1"), {ShownText(text.substr(at, 1))})));
  }
  return {text, {}};
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = LineEnd(text, at);
    lines.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? text.size() : NextLine(text, end);
  }
  return lines;
}

size_t LineNumberAt(std::string_view text, size_t offset) {
  size_t line = 1;
  for (size_t end = LineEnd(text, 0); end != std::string_view::npos && end < offset;
       end = LineEnd(text, NextLine(text, end))) {
    ++line;
  }
  return line;
}

}  // namespace tickwell::cli
