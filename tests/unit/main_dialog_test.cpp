// The build writes the main dialog twice, from one description: the template that Tickwell.exe
// loads and the control table that the other backends build from. Read back, the template must
// be the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/control_table.h"

namespace tickwell {
namespace {

using kit::Align;
using kit::ControlKind;

// A statement of the rc file as its tokens: quoted texts keep their quotes.
using Statement = std::vector<std::string>;

// Splits one line into words, quoted texts, commas and bars. For example, CONTROL "a, b",5 gives
// CONTROL, "a, b", a comma and 5: the comma inside the quotes does not separate.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  for (size_t at = 0; at < line.size();) {
    const char c = line[at];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
    } else if (c == '/' && line.compare(at, 2, "//") == 0) {
      // Only a // at the start of a token gets here; one inside a quoted text is consumed with
      // that text.
      break;
    } else if (c == '"') {
      std::string text = "\"";
      for (++at; at < line.size(); ++at) {
        // A quote ends the text unless another follows it directly, so "a""b" is read as one text
        // with a quote in the middle.
        if (line[at] == '"' && (at + 1 == line.size() || line[at + 1] != '"')) {
          break;
        }
        if (line[at] == '"') {
          ++at;  // "" stands for one quote
        }
        text += line[at];
      }
      tokens.push_back(text + "\"");
      // Steps over the closing quote. If the text was never closed, at ends up one past the size,
      // and the loop condition still stops.
      ++at;
    } else if (c == ',' || c == '|') {
      tokens.emplace_back(1, c);
      ++at;
    } else {
      // The character at this position is not a separator, since the branches above took those, so
      // the token is never empty and the loop always advances.
      const size_t end = line.find_first_of(" \t\r,|\"", at);
      tokens.push_back(line.substr(at, end - at));
      at = end == std::string::npos ? line.size() : end;
    }
  }
  return tokens;
}

// The statements of the dialog with the given ID: its header lines, then one per control.
struct DialogResource {
  std::vector<Statement> header;
  std::vector<Statement> controls;
  bool found = false;
};

// Goes through three stages: search for the line that opens the dialog, collect header statements
// until BEGIN, then collect controls until END. A file that cannot be opened yields no lines, so
// found stays false.
DialogResource ReadDialog(const std::string& path, int id) {
  std::ifstream file(path);
  DialogResource dialog;
  std::string line;
  bool inside = false;
  while (std::getline(file, line)) {
    const Statement tokens = Tokens(line);
    if (tokens.empty()) {
      continue;
    }
    if (!dialog.found) {
      // The ID is compared as text, so the file must spell it as a plain number, not as a symbol.
      dialog.found =
          tokens.size() >= 2 && tokens[0] == std::to_string(id) && tokens[1] == "DIALOGEX";
      if (dialog.found) {
        dialog.header.push_back(tokens);
      }
    } else if (!inside) {
      inside = tokens[0] == "BEGIN";
      if (!inside) {
        dialog.header.push_back(tokens);
      }
    } else if (tokens[0] == "END") {
      // The first END closes the dialog; whatever follows in the file is not read.
      break;
    } else {
      dialog.controls.push_back(tokens);
    }
  }
  return dialog;
}

std::string Unquoted(const std::string& token) {
  return token.size() >= 2 && token.front() == '"' ? token.substr(1, token.size() - 2) : token;
}

// The fields of a statement between commas; a field of several tokens is joined by blanks.
std::vector<std::string> Fields(const Statement& tokens, size_t from) {
  // Starting with one empty field means that a statement without commas still gives one field, and
  // n commas give n + 1.
  std::vector<std::string> fields(1);
  for (size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i] == ",") {
      fields.emplace_back();
    } else if (tokens[i] != "|") {
      // Bars are dropped, so WS_TABSTOP | WS_GROUP becomes "WS_TABSTOP WS_GROUP", which Styles
      // then splits at the blank.
      fields.back() += (fields.back().empty() ? "" : " ") + tokens[i];
    }
  }
  return fields;
}

std::set<std::string> Styles(const std::string& field) {
  std::set<std::string> styles;
  std::istringstream words(field);
  for (std::string word; words >> word;) {
    styles.insert(word);
  }
  return styles;
}

// A CONTROL statement as the kit describes a control.
struct ResourceControl {
  kit::ControlTemplate control{};
  std::string text;
  std::string problem;  // a style or class that the kit has no word for
};

// Works by crossing off: each style that the kit can express is taken out of the set, and whatever
// remains at the end is reported in problem. A style added to the template without a counterpart
// in the table therefore fails the test instead of going unnoticed.
ResourceControl Describe(const Statement& statement) {
  ResourceControl described;
  kit::ControlTemplate& c = described.control;
  // CONTROL text, id, class, style, x, y, width, height
  const std::vector<std::string> fields = Fields(statement, 1);
  // Reading statement[0] relies on ReadDialog, which skips lines without tokens.
  if (statement[0] != "CONTROL" || fields.size() != 8) {
    described.problem = "not a CONTROL statement with 8 fields";
    return described;
  }
  described.text = Unquoted(fields[0]);
  // std::stoi throws if the field does not begin with a number, so a symbolic ID or size ends the
  // test with an exception.
  c.id = std::stoi(fields[1]);
  c.x = std::stoi(fields[4]);
  c.y = std::stoi(fields[5]);
  c.width = std::stoi(fields[6]);
  c.height = std::stoi(fields[7]);
  const std::string window_class = Unquoted(fields[2]);
  std::set<std::string> styles = Styles(fields[3]);
  // Removes the style and tells whether it was there, because erase returns the number of elements
  // removed.
  const auto take = [&styles](const char* style) { return styles.erase(style) == 1; };
  c.tab_stop = take("WS_TABSTOP");
  c.group = take("WS_GROUP");
  c.border = take("WS_BORDER");
  c.vertical_scroll = take("WS_VSCROLL");
  const std::map<std::string, std::map<std::string, ControlKind>> kinds = {
      {"Static",
       {{"SS_LEFT", ControlKind::kText},
        {"SS_CENTER", ControlKind::kText},
        {"SS_RIGHT", ControlKind::kText},
        {"SS_ETCHEDHORZ", ControlKind::kEtchedLine}}},
      {"Button",
       {{"BS_GROUPBOX", ControlKind::kGroupBox},
        {"BS_PUSHBUTTON", ControlKind::kPushButton},
        {"BS_AUTORADIOBUTTON", ControlKind::kRadioButton},
        {"BS_AUTOCHECKBOX", ControlKind::kCheckBox}}},
      {"Edit", {{"ES_AUTOHSCROLL", ControlKind::kEdit}}},
      {"ComboBox", {{"CBS_DROPDOWNLIST", ControlKind::kDropDownList}}},
  };
  // The class alone settles the kind here; the classes in the map also need a style to tell, say,
  // a check box from a push button.
  if (window_class == "msctls_progress32") {
    c.kind = ControlKind::kProgressBar;
  } else if (const auto found = kinds.find(window_class); found != kinds.end()) {
    bool known = false;
    for (const auto& [style, kind] : found->second) {
      if (styles.count(style) != 0) {
        c.kind = kind;
        known = true;
      }
    }
    if (!known) {
      described.problem = "no style that names the kind of a " + window_class;
    }
    // Must come before the loop below, which erases SS_CENTER and SS_RIGHT along with the other
    // kind styles. Classes without these styles end up as kLeft.
    c.align = take("SS_CENTER") ? Align::kCenter : take("SS_RIGHT") ? Align::kRight : Align::kLeft;
    for (const auto& [style, kind] : found->second) {
      styles.erase(style);
    }
  } else {
    described.problem = "class " + window_class;
  }
  c.digits_only = take("ES_NUMBER");
  for (const std::string& style : styles) {
    described.problem += " style " + style;
  }
  return described;
}

class MainDialogTest : public testing::Test {
 protected:
  // Must stay declared before resource_: members are initialised in order of declaration, and
  // resource_ needs table_.id.
  const kit::DialogTemplate& table_ = MainDialogTemplate();
  const DialogResource resource_ = ReadDialog(TICKWELL_DIALOG_RC_FILE, table_.id);
};

TEST_F(MainDialogTest, DialogHasTheTablesCaptionFontAndSize) {
  ASSERT_TRUE(resource_.found) << "no dialog " << table_.id << " in " << TICKWELL_DIALOG_RC_FILE;
  std::map<std::string, std::vector<std::string>> header;
  for (const Statement& statement : resource_.header) {
    // The opening statement has two tokens before its first field, the ID and DIALOGEX; the others
    // have only their keyword.
    header[statement[0]] = Fields(statement, statement[0] == std::to_string(table_.id) ? 2 : 1);
  }
  EXPECT_EQ(header[std::to_string(table_.id)],
            (std::vector<std::string>{"0", "0", std::to_string(table_.width),
                                      std::to_string(table_.height)}));
  // A missing statement gives an empty vector through operator[], so the size must be asserted
  // before element 0 is read.
  ASSERT_EQ(header["CAPTION"].size(), 1u);
  EXPECT_EQ(Unquoted(header["CAPTION"][0]), table_.caption);
  ASSERT_GE(header["FONT"].size(), 2u);
  EXPECT_EQ(header["FONT"][0], std::to_string(table_.font_points));
  EXPECT_EQ(Unquoted(header["FONT"][1]), table_.font_face);
}

TEST_F(MainDialogTest, ControlsAgreeWithTheTableInTabOrder) {
  // Asserted, not just expected, because the loop uses the table's index on both lists. Pairing by
  // position is also what checks the tab order.
  ASSERT_EQ(resource_.controls.size(), table_.controls.size());
  for (size_t i = 0; i < table_.controls.size(); ++i) {
    const kit::ControlTemplate& want = table_.controls[i];
    const ResourceControl got = Describe(resource_.controls[i]);
    SCOPED_TRACE("control " + std::to_string(i) + ", table ID " + std::to_string(want.id));
    EXPECT_EQ(got.problem, "");
    EXPECT_EQ(got.control.id, want.id);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.control.kind, want.kind);
    EXPECT_EQ(
        std::vector<int>({got.control.x, got.control.y, got.control.width, got.control.height}),
        std::vector<int>({want.x, want.y, want.width, want.height}));
    EXPECT_EQ(got.control.tab_stop, want.tab_stop);
    EXPECT_EQ(got.control.group, want.group);
    EXPECT_EQ(got.control.digits_only, want.digits_only);
    EXPECT_EQ(got.control.align, want.align);
    EXPECT_EQ(got.control.border, want.border);
    EXPECT_EQ(got.control.vertical_scroll, want.vertical_scroll);
  }
}

TEST_F(MainDialogTest, IconIdIsTheTables) {
  std::ifstream file(TICKWELL_DIALOG_RC_FILE);
  std::vector<std::string> defined;
  for (std::string line; std::getline(file, line);) {
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.size() == 3 && tokens[0] == "#define" && tokens[1] == "MAIN_DIALOG_ICON_ID") {
      defined.push_back(tokens[2]);
    }
  }
  // Comparing the whole list makes a missing or repeated definition fail as well as a wrong
  // number.
  EXPECT_EQ(defined, std::vector<std::string>{std::to_string(table_.icon_id)});
}

}  // namespace
}  // namespace tickwell
