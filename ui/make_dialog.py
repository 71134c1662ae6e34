#!/usr/bin/env python3
"""Writes the main dialog's control IDs, control table and Windows dialog template.

    make_dialog.py DIALOG.py OUTPUT_IDS.h OUTPUT_TABLE.cpp OUTPUT_DIALOG.rc

DIALOG.py describes the dialog (ui/main_dialog.py). The C++ files are what the dialog and the
backends build from; the .rc file is the template that Tickwell.exe loads. All three come from
the same list of controls.
"""

import collections
import runpy
import string
import sys

IDS_HEADER = string.Template("""\
// $notice
#pragma once

#include <array>

namespace tickwell {

inline constexpr int kDialogTemplateId = $template_id;
inline constexpr int kIconId = $icon_id;

// Controls of the main dialog.
enum ControlId : int {
$names
};

// The controls of one output row.
struct OutputRowIds {
$fields
};

inline constexpr std::array<OutputRowIds, $row_count> kOutputRows = {{
$rows
}};

}  // namespace tickwell
""")

TABLE_SOURCE = string.Template("""\
// $notice
#include "ui/control_table.h"

#include <array>

#include "ui/control_ids.h"

namespace tickwell {
namespace {

using kit::Align;
using kit::ControlKind;

constexpr std::array<kit::ControlTemplate, $control_count> kControls = {{
$controls
}};

constexpr kit::DialogTemplate kTemplate = {
    .id = kDialogTemplateId,
    .caption = $caption,
    .font_points = $font_points,
    .font_face = $font_face,
    .width = $width,
    .height = $height,
    .icon_id = kIconId,
    .controls = kControls,
};

}  // namespace

const kit::DialogTemplate& MainDialogTemplate() {
  return kTemplate;
}

}  // namespace tickwell
""")

DIALOG_RESOURCE = string.Template("""\
// $notice
#pragma code_page(65001)

// The icon's ID, for res/tickwell.rc's ICON statement.
#define MAIN_DIALOG_ICON_ID $icon_id

$template_id DIALOGEX 0, 0, $width, $height
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_APPWINDOW
CAPTION $caption
FONT $font_points, $font_face, 0, 0, 0x1
BEGIN
$controls
END
""")

NOTICE = "Made by ui/make_dialog.py from ui/main_dialog.py: change the dialog there."

# A control as ControlTemplate (ui/kit/dialog_template.h) has it.
Control = collections.namedtuple(
    "Control", "id_name id kind text x y width height tab_stop group digits_only align border "
    "vertical_scroll")

# A flag of the description: the field it sets and the value.
FLAGS = {
    "tab": ("tab_stop", True),
    "group": ("group", True),
    "digits": ("digits_only", True),
    "border": ("border", True),
    "vscroll": ("vertical_scroll", True),
    "center": ("align", "center"),
    "right": ("align", "right"),
}

# A kind: its ControlKind, its window class and the style that makes it that kind (a text's
# comes from its alignment).
KINDS = {
    "text": ("kText", "Static", None),
    "group-box": ("kGroupBox", "Button", "BS_GROUPBOX"),
    "edit": ("kEdit", "Edit", "ES_AUTOHSCROLL"),
    "push-button": ("kPushButton", "Button", "BS_PUSHBUTTON"),
    "radio-button": ("kRadioButton", "Button", "BS_AUTORADIOBUTTON"),
    "check-box": ("kCheckBox", "Button", "BS_AUTOCHECKBOX"),
    "drop-down-list": ("kDropDownList", "ComboBox", "CBS_DROPDOWNLIST"),
    "progress-bar": ("kProgressBar", "msctls_progress32", None),
    "etched-line": ("kEtchedLine", "Static", "SS_ETCHEDHORZ"),
}

ALIGN_ENUMERATORS = {"left": "kLeft", "center": "kCenter", "right": "kRight"}
ALIGN_STYLES = {"left": "SS_LEFT", "center": "SS_CENTER", "right": "SS_RIGHT"}

# The window styles of the other fields, in the order the template writes them.
FIELD_STYLES = [
    ("digits_only", "ES_NUMBER"),
    ("border", "WS_BORDER"),
    ("vertical_scroll", "WS_VSCROLL"),
    ("group", "WS_GROUP"),
    ("tab_stop", "WS_TABSTOP"),
]


def make_control(id_name, control_id, kind, x, y, width, height, flags, text):
    fields = dict(tab_stop=False, group=False, digits_only=False, align="left", border=False,
                  vertical_scroll=False)
    for flag in flags.split():
        field, value = FLAGS[flag]
        fields[field] = value
    return Control(id_name, control_id, kind, text, x, y, width, height, **fields)


def controls_in_tab_order(description):
    controls = [make_control("kId" + name, control_id, *rest)
                for name, control_id, *rest in description["HEAD"]]
    for k, ids in enumerate(description["ROW_IDS"]):
        for (field, kind, x, y, width, height, flags, text), control_id in zip(
                description["ROW"], ids, strict=True):
            controls.append(make_control(
                "kOutputRows[%d].%s" % (k, field), control_id, kind, x,
                y + k * description["ROW_STEP"], width, height, flags, text.format(n=k + 1)))
    controls += [make_control("kId" + name, control_id, *rest)
                 for name, control_id, *rest in description["TAIL"]]
    return controls


def cpp_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def rc_string(text):
    return '"%s"' % text.replace('"', '""')


def cpp_bool(value):
    return "true" if value else "false"


def ids_header(description):
    return IDS_HEADER.substitute(
        description["DIALOG"], notice=NOTICE,
        names="\n".join("  kId%s = %d," % (name, control_id)
                        for name, control_id, *_ in description["HEAD"] + description["TAIL"]),
        fields="\n".join("  int %s;" % row[0] for row in description["ROW"]),
        row_count=len(description["ROW_IDS"]),
        rows="\n".join("    {%s}," % ", ".join(map(str, ids))
                       for ids in description["ROW_IDS"]))


def cpp_control(c):
    return ("    {.id = %s, .kind = ControlKind::%s, .text = %s, .x = %d, .y = %d, .width = %d, "
            ".height = %d, .tab_stop = %s, .group = %s, .digits_only = %s, .align = Align::%s, "
            ".border = %s, .vertical_scroll = %s},") % (
        c.id_name, KINDS[c.kind][0], cpp_string(c.text), c.x, c.y, c.width, c.height,
        cpp_bool(c.tab_stop), cpp_bool(c.group), cpp_bool(c.digits_only),
        ALIGN_ENUMERATORS[c.align], cpp_bool(c.border), cpp_bool(c.vertical_scroll))


def table_source(description, controls):
    dialog = description["DIALOG"]
    return TABLE_SOURCE.substitute(
        dialog, notice=NOTICE, control_count=len(controls),
        controls="\n".join(map(cpp_control, controls)), caption=cpp_string(dialog["caption"]),
        font_face=cpp_string(dialog["font_face"]))


def rc_control(c):
    _, window_class, kind_style = KINDS[c.kind]
    if c.kind == "text":
        kind_style = ALIGN_STYLES[c.align]
    styles = [kind_style] if kind_style else []
    styles += [style for field, style in FIELD_STYLES if getattr(c, field)]
    return '    CONTROL %s, %d, "%s", %s, %d, %d, %d, %d' % (
        rc_string(c.text), c.id, window_class, " | ".join(styles) or "0", c.x, c.y, c.width,
        c.height)


def dialog_resource(description, controls):
    dialog = description["DIALOG"]
    return DIALOG_RESOURCE.substitute(
        dialog, notice=NOTICE, controls="\n".join(map(rc_control, controls)),
        caption=rc_string(dialog["caption"]), font_face=rc_string(dialog["font_face"]))


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def main(source, ids_path, table_path, rc_path):
    description = runpy.run_path(source)
    controls = controls_in_tab_order(description)
    write(ids_path, ids_header(description))
    write(table_path, table_source(description, controls))
    write(rc_path, dialog_resource(description, controls))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: make_dialog.py DIALOG.py OUTPUT_IDS.h OUTPUT_TABLE.cpp OUTPUT_DIALOG.rc")
    main(*sys.argv[1:])
