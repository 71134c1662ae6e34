"""The main dialog, described once.

make_dialog.py makes from it, at build time, the control IDs (ui/control_ids.h), the control
table that the backends build the window from (ui/control_table.cpp) and the dialog template of
the Windows program's resources (main_dialog.rc, included by res/tickwell.rc).

A control is (name, ID, kind, x, y, width, height, flags, text), its place and size in dialog
units. Kinds: text, group-box, edit, push-button, radio-button, check-box, drop-down-list,
progress-bar, etched-line. Flags: tab (a tab stop), group (starts a group: the radio buttons'
first, and the control after their last), digits (an edit that takes digits only), border,
vscroll (a vertical scroll bar), center and right (a text's alignment; left without either).
"""

# The template's ID, the icon's, and the caption, font and size (dialog units) of the window.
DIALOG = dict(template_id=102, icon_id=128, caption="Tickwell", font_points=9,
              font_face="MS UI Gothic", width=315, height=297)

# The tab order is the order here: HEAD, the output rows, then TAIL.
HEAD = [
    ("NodeLabel", 1022, "text", 10, 12, 64, 8, "", "接続先ノード (0-254) :"),
    ("Node", 1000, "edit", 80, 10, 40, 14, "tab border", ""),
    ("GatewayGroup", 1023, "group-box", 10, 30, 290, 50, "", "ゲートウェイを選択"),
    ("Lan", 1003, "radio-button", 15, 45, 42, 10, "tab group", "LAN接続"),
    ("Usb", 1005, "radio-button", 15, 60, 43, 10, "", "USB接続"),
    ("Address", 1010, "edit", 91, 45, 124, 14, "tab group border", ""),
    ("Port", 1011, "edit", 260, 45, 30, 14, "tab digits border", ""),
    ("PortList", 1004, "drop-down-list", 66, 60, 224, 290, "tab vscroll", ""),
    ("Connect", 1001, "push-button", 255, 85, 50, 14, "tab", "接続"),
    ("AddressLabel", 1024, "text", 65, 47, 25, 8, "", "アドレス :"),
    ("PortLabel", 1025, "text", 225, 47, 34, 8, "", "ポート番号 :"),
    ("Separator", -1, "etched-line", 5, 110, 300, 1, "", ""),
]

# The rows of DO1 to DO5, ROW_STEP units apart: the seven controls of the first, each named by
# its field of OutputRowIds ("{n}" in a text is the output's number), and each row's IDs in the
# order of ROW.
ROW_STEP = 15
ROW = [
    ("check", "check-box", 15, 145, 45, 10, "tab", "DO{n} 有効"),
    ("on_edit", "edit", 95, 145, 40, 14, "tab digits border", ""),
    ("off_edit", "edit", 220, 145, 40, 14, "tab digits border", ""),
    ("on_label", "text", 65, 147, 25, 8, "", "ON時間"),
    ("on_unit", "text", 140, 147, 40, 8, "", "x100 msec"),
    ("off_label", "text", 185, 147, 30, 8, "", "OFF時間"),
    ("off_unit", "text", 265, 147, 32, 8, "", "x100 msec"),
]
ROW_IDS = [
    (1006, 1007, 1008, 1009, 1012, 1013, 1014),
    (1035, 1036, 1037, 1038, 1039, 1040, 1041),
    (1042, 1043, 1044, 1045, 1046, 1047, 1048),
    (1049, 1050, 1071, 1052, 1053, 1054, 1055),
    (1056, 1057, 1058, 1059, 1060, 1061, 1062),
]

TAIL = [
    ("RunningLabel", 1031, "text", 15, 241, 130, 8, "center", "***"),
    ("StartStop", 1098, "push-button", 195, 231, 90, 30, "tab", "Start/Stop"),
    ("Version", 1070, "text", 160, 283, 145, 8, "right", "Static"),
    ("Busy", 1051, "progress-bar", 5, 277, 295, 14, "border", ""),
    ("ReceiveSettings", 1015, "push-button", 190, 120, 50, 14, "tab", "設定受信"),
    ("ApplySettings", 1016, "push-button", 245, 120, 50, 14, "tab", "設定反映"),
    ("ModelLabel", 1002, "text", 10, 123, 170, 8, "", "スタティック"),
]
