#!/usr/bin/env python3
"""make_dialog.py run as the build runs it, on a small description of every kind of entry.

    make_dialog_test.py MAKE_DIALOG.py

The real dialog's template and table are compared with each other by main_dialog_test; what
both take from the description (the rows' places, the flags, the texts) is checked here.
"""

import os
import subprocess
import sys
import tempfile
import unittest

MAKE_DIALOG = sys.argv.pop(1)

DESCRIPTION = '''
DIALOG = dict(template_id=7, icon_id=9, caption='A "quoted" caption', font_points=8,
              font_face="Face", width=200, height=100)
HEAD = [
    ("Title", 1, "text", 1, 2, 3, 4, "center", 'say "hi"'),
    ("Choice", 2, "radio-button", 5, 6, 7, 8, "tab group", "選択"),
]
ROW_STEP = 10
ROW = [
    ("check", "check-box", 10, 20, 30, 40, "tab", "R{n}"),
    ("value", "edit", 50, 21, 60, 14, "tab digits border", ""),
]
ROW_IDS = [(11, 12), (21, 22)]
TAIL = [
    ("Busy", 30, "progress-bar", 0, 90, 200, 10, "", ""),
    ("Ports", 31, "drop-down-list", 0, 0, 9, 9, "vscroll group", ""),
    ("Line", -1, "etched-line", 0, 80, 200, 1, "", ""),
    ("Note", 32, "text", 0, 70, 50, 8, "right", ""),
    ("Frame", 33, "group-box", 0, 0, 99, 99, "", "G"),
    ("Go", 34, "push-button", 0, 60, 20, 10, "tab", "Go"),
]
'''


def read_lines(path):
    with open(path, encoding="utf-8") as file:
        return file.read().splitlines()


class MakeDialogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "dialog.py")
            with open(source, "w", encoding="utf-8") as file:
                file.write(DESCRIPTION)
            outputs = [os.path.join(scratch, name)
                       for name in ("ids.h", "table.cpp", "dialog.rc")]
            subprocess.run([sys.executable, MAKE_DIALOG, source, *outputs], check=True)
            cls.table, cls.rc = map(read_lines, outputs[1:])

    def test_template_has_each_control_in_order_with_its_class_and_styles(self):
        begin, end = self.rc.index("BEGIN"), self.rc.index("END")
        self.assertEqual([line.strip() for line in self.rc[begin + 1:end]], [
            'CONTROL "say ""hi""", 1, "Static", SS_CENTER, 1, 2, 3, 4',
            'CONTROL "選択", 2, "Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 6, 7, 8',
            'CONTROL "R1", 11, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 20, 30, 40',
            'CONTROL "", 12, "Edit", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, '
            '50, 21, 60, 14',
            'CONTROL "R2", 21, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 30, 30, 40',
            'CONTROL "", 22, "Edit", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, '
            '50, 31, 60, 14',
            'CONTROL "", 30, "msctls_progress32", 0, 0, 90, 200, 10',
            'CONTROL "", 31, "ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 0, 0, 9, 9',
            'CONTROL "", -1, "Static", SS_ETCHEDHORZ, 0, 80, 200, 1',
            'CONTROL "", 32, "Static", SS_RIGHT, 0, 70, 50, 8',
            'CONTROL "G", 33, "Button", BS_GROUPBOX, 0, 0, 99, 99',
            'CONTROL "Go", 34, "Button", BS_PUSHBUTTON | WS_TABSTOP, 0, 60, 20, 10',
        ])

    def test_template_has_the_dialogs_id_size_caption_font_and_icon(self):
        self.assertIn("#pragma code_page(65001)", self.rc)
        self.assertIn("#define MAIN_DIALOG_ICON_ID 9", self.rc)
        self.assertIn("7 DIALOGEX 0, 0, 200, 100", self.rc)
        self.assertIn('CAPTION "A ""quoted"" caption"', self.rc)
        self.assertIn('FONT 8, "Face", 0, 0, 0x1', self.rc)

    def test_table_keeps_the_quotes_of_texts(self):
        self.assertIn('    .caption = "A \\"quoted\\" caption",', self.table)
        title = next(line for line in self.table if line.startswith("    {.id = kIdTitle,"))
        self.assertIn('.text = "say \\"hi\\"",', title)


if __name__ == "__main__":
    unittest.main()
