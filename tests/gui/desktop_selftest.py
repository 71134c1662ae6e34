"""Checks desktop.py against a small wx dialog built outside the tree.

Run with Debian's python3:  DESKTOP_PROBE=/path/to/dialog \\
    /usr/bin/python3 tests/gui/desktop_selftest.py
The dialog, centred on screen (so screen and window coordinates differ):
label 未接続; entry COM1; button 接続 (sets the label to 接続済み); check box
自動再接続; radios 有線 (set) / 無線; choice 9600 / 115200 (115200 set);
disabled button 送信; hidden label 隠し; button 確認 (message box titled
確認ダイアログ; once it closes the label reads 確認済みN for the N-th time);
gauge at 40.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import desktop  # noqa: E402
from desktop import Desktop, ProgramExited, wait_until  # noqa: E402

PROBE = os.environ.get("DESKTOP_PROBE", "/tmp/wxprobe/x")
DESK = None


def setUpModule():
    global DESK
    if not os.access(PROBE, os.X_OK):
        raise unittest.SkipTest("no probe dialog at %s (DESKTOP_PROBE)" % PROBE)
    DESK = Desktop()


def tearDownModule():
    if DESK is not None:
        DESK.close()


class DialogTest(unittest.TestCase):
    def setUp(self):
        self.app = DESK.launch([PROBE])
        self.addCleanup(self.app.terminate)
        self.win = self.app.window("Tickwell")
        self.label = self.win.find("label", index=0)

    def test_reads_each_control_as_shown(self):
        win_box = self.win.extents
        self.assertGreater(win_box.x, 0, "the probe should sit off the origin")
        rows = [  # role, index, text, enabled, checked
            ("label", 0, "未接続", True, False),
            ("text", 0, "COM1", True, False),
            ("push button", 0, "接続", True, False),
            ("check box", 0, "自動再接続", True, False),
            ("radio button", 0, "有線", True, True),
            ("radio button", 1, "無線", True, False),
            ("combo box", 0, "115200", True, False),
            ("push button", 1, "送信", False, False),
        ]
        boxes = set()
        for role, index, text, enabled, checked in rows:
            with self.subTest(role=role, index=index):
                widget = self.win.find(role, index=index)
                self.assertEqual(widget.text, text)
                self.assertEqual(widget.enabled, enabled)
                self.assertEqual(widget.checked, checked)
                self.assertTrue(widget.showing and widget.visible)
                box = widget.extents
                self.assertTrue(box.width > 0 and box.height > 0, box)
                self.assertTrue(win_box.x <= box.x and box.x + box.width
                                <= win_box.x + win_box.width, (box, win_box))
                self.assertTrue(win_box.y <= box.y and box.y + box.height
                                <= win_box.y + win_box.height, (box, win_box))
                boxes.add(box)
        self.assertEqual(len(boxes), len(rows), "controls share extents")

        hidden = self.win.find("label", "隠し")
        self.assertFalse(hidden.visible or hidden.showing)
        self.assertAlmostEqual(self.win.find("progress bar").value, 0.4)
        self.assertEqual(self.win.title, "Tickwell")

    def test_pointer_click_on_button_changes_label(self):
        self.win.find("push button", "接続").click()
        self.label.wait(lambda w: w.text == "接続済み", timeout=10)

    def test_typed_text_replaces_entry_contents(self):
        entry = self.win.find("text")
        entry.click()
        entry.wait(lambda w: w.focused, timeout=10)
        self.win.key("ctrl+a")
        self.win.type("-ポート 2")  # leading '-' is text, not an option
        entry.wait(lambda w: w.text == "-ポート 2", timeout=10)

    def test_tab_then_space_toggles_check_box(self):
        box = self.win.find("check box")
        self.win.find("text").click()
        self.win.key("Tab", "Tab")  # entry -> 接続 -> check box
        box.wait(lambda w: w.focused, timeout=10)
        self.win.key("space")
        box.wait(lambda w: w.checked, timeout=10)
        self.win.key("space")
        box.wait(lambda w: not w.checked, timeout=10)

    def test_choice_item_picked_with_pointer(self):
        combo = self.win.find("combo box")
        combo.click()
        combo.find("menu item", "9600").click()
        combo.wait(lambda w: w.text == "9600", timeout=10)

    def test_message_box_takes_the_keyboard_and_pointer(self):
        # The main window holds the X focus when the box opens; without a
        # window manager the box only gets keys if it is given the focus.
        closes = {
            "Return": lambda box: box.key("Return"),
            "pointer": lambda box: box.find("push button", "OK").click(),
        }
        for count, (how, close) in enumerate(closes.items(), 1):
            with self.subTest(how=how):
                self.win.find("push button", "確認").click()
                box = self.app.window("確認ダイアログ")
                self.assertEqual(box.name, "Information")
                self.assertFalse(box.active, "box took the focus by itself")
                close(box)
                self.label.wait(lambda w: w.text == "確認済み%d" % count,
                                timeout=10)
                self.assertEqual([w.title for w in self.app.windows()],
                                 ["Tickwell"])

    def test_screenshot_of_window_and_screen(self):
        out = tempfile.mkdtemp()
        shots = {"window": (self.win, tuple(self.win.extents)[2:]),
                 "screen": (None, DESK.size)}
        for what, (widget, size) in shots.items():
            with self.subTest(what=what):
                path = DESK.screenshot(os.path.join(out, what + ".png"),
                                       widget)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
                width, height, colours = subprocess.run(
                    ["identify", "-format", "%w %h %k", path], check=True,
                    capture_output=True, text=True).stdout.split()
                self.assertEqual((int(width), int(height)), tuple(size))
                self.assertGreater(int(colours), 10, "blank picture")

    def test_missing_widget_fails_with_the_tree(self):
        started = time.monotonic()
        with self.assertRaises(LookupError) as caught:
            self.win.find("push button", "ない", timeout=0.5)
        self.assertLess(time.monotonic() - started, 5)
        self.assertIn("'接続'", str(caught.exception))


class ProgramTest(unittest.TestCase):
    def test_program_that_exits_fails_the_wait_at_once(self):
        app = DESK.launch(["sh", "-c", "echo no display for me; exit 3"])
        started = time.monotonic()
        with self.assertRaises(ProgramExited) as caught:
            app.window("Tickwell")
        self.assertLess(time.monotonic() - started, 10)
        self.assertIn("no display for me", str(caught.exception))
        self.assertIn("3", str(caught.exception))

    def test_wait_until(self):
        calls = []

        def flaky():
            calls.append(1)
            if len(calls) < 3:
                raise LookupError("not yet")
            return "ready"
        self.assertEqual(wait_until(flaky, timeout=5, interval=0), "ready")

        with self.assertRaisesRegex(TimeoutError, "gauge full.*still empty"):
            wait_until(lambda: (_ for _ in ()).throw(LookupError("still empty")),
                       timeout=0.2, message="gauge full")

        started = time.monotonic()
        with self.assertRaises(TypeError):  # a fault in the test, not a wait
            wait_until(lambda: len(None), timeout=10)
        self.assertLess(time.monotonic() - started, 5)


CLOSE_SCRIPT = r"""
import os, sys
sys.path.insert(0, sys.argv[1])
from desktop import Desktop
desk = Desktop()
desk.launch([sys.argv[2]]).window("Tickwell")
groups = {p.pid for p in desk._processes}
pids = [d for d in os.listdir("/proc") if d.isdigit()]
def group(pid):
    try:
        with open("/proc/%s/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[2])
    except OSError:
        return None
print(" ".join(p for p in pids if group(p) in groups))
print(desk.display, desk.dir, flush=True)
if sys.argv[3] == "close":
    desk.close()
else:
    os.kill(os.getpid(), 9)
"""


class CleanupTest(unittest.TestCase):
    def test_nothing_outlives_the_desktop(self):
        # Xvfb, both buses, the registry and the program, whether the test
        # run closes the desktop or is killed outright.
        for how in ("close", "kill"):
            with self.subTest(how=how):
                run = subprocess.run(
                    [sys.executable, "-c", CLOSE_SCRIPT,
                     os.path.dirname(desktop.__file__), PROBE, how],
                    capture_output=True, text=True, timeout=120)
                lines = run.stdout.splitlines()
                self.assertEqual(len(lines), 2, run.stdout + run.stderr)
                pids = lines[0].split()
                display, scratch = lines[1].split()
                self.assertGreaterEqual(len(pids), 6, "expected Xvfb, buses, "
                                        "launcher, registry and program")

                def gone():
                    return not any(os.path.exists("/proc/" + p) for p in pids)
                wait_until(gone, 10, message="left running: %s" % pids)
                if how == "close":
                    self.assertFalse(os.path.exists(scratch))
                    self.assertFalse(os.path.exists(
                        "/tmp/.X%s-lock" % display.lstrip(":")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
