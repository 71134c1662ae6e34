#!/usr/bin/python3
"""Tickwell.exe as a person uses it: the Windows program under Wine on a virtual display, driven
with the keyboard and the pointer, against the Linux build's simulated gateway over the LAN and
over a COM port of the prefix that the simulator's pty serves.

What the window shows is read from outside by tickwell-probe.exe, a Windows program in the same
prefix that asks the dialog's controls as any other program may; it also presents port devices
to the system's device set-up interface, which lists none of Wine's own COM ports, and sends the
device-change message that a real port's arrival or removal would bring."""

import argparse
import os
import re
import runpy
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "gui"))
RES = os.path.join(HERE, "..", "..", "res")
sys.path.insert(0, RES)
import draw_icon  # noqa: E402
import make_icon  # noqa: E402
import session_test  # noqa: E402
import Xlib.display  # noqa: E402
from Xlib import X  # noqa: E402
from desktop import Desktop, wait_until  # noqa: E402
from session_test import Gateway  # noqa: E402
from sockets import (  # noqa: E402
    CLOSE_WAIT, ESTABLISHED, a_second_into, connecting, full_listener, holders, tcp_sockets,
    unread_at)

PROGRAMS = argparse.Namespace()

# Control IDs of the dialog template.
NODE, CONNECT, MODEL, LAN, PORT_LIST, USB = 1000, 1001, 1002, 1003, 1004, 1005
ADDRESS, PORT, RECEIVE, APPLY, RUNNING, BUSY, VERSION, START_STOP = (
    1010, 1011, 1015, 1016, 1031, 1051, 1070, 1098)
ROWS = [  # check box, ON edit, OFF edit of each output
    (1006, 1007, 1008), (1035, 1036, 1037), (1042, 1043, 1044), (1049, 1050, 1071),
    (1056, 1057, 1058)]
SEPARATOR = -1
MODEL_TEXT = "KX-101     ID : 3"
DESCRIPTION = runpy.run_path(os.path.join(HERE, "..", "..", "ui", "main_dialog.py"))
LOST = "ゲートウェイとの接続が切れました。\n通信エラー : "


def unescaped(text):
    """A text of the probe's listing as the window has it."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(m[1], m[1]), text)


def difference(image, other):
    """The mean difference of two icons' pixels, a transparent one and an opaque one as far
    apart as can be."""
    pixels = [(a, b) for a, b in zip(image, other) if a or b]
    return sum(max(abs(x - y) for x, y in zip(a, b)) if a and b else 255
               for a, b in pixels) / len(pixels)


def stretched(image, size, new_size):
    """A square icon's pixels stretched to new_size, each taken from the nearest."""
    return [image[(y * size // new_size) * size + x * size // new_size]
            for y in range(new_size) for x in range(new_size)]


class Control:
    """One line of tickwell-probe's windows listing."""

    def __init__(self, line):
        fields = line.split("\t")
        self.kind, self.id, self.window_class = fields[0], int(fields[1]), fields[2]
        self.enabled, self.visible, self.checked, self.icon = (f == "1" for f in fields[3:7])
        x, y, width, height = map(int, fields[7].split(","))
        self.center = (x + width // 2, y + height // 2)
        self.rect = (x, y, width, height)
        self.text = unescaped(fields[8]) if len(fields) > 8 else ""

    def __repr__(self):
        return "<%s %d %r%s%s>" % (self.window_class, self.id, self.text,
                                   "" if self.enabled else " disabled",
                                   "" if self.visible else " hidden")


class Screen:
    """The dialog windows titled "Tickwell" and their controls, as the probe saw them."""

    def __init__(self, output):
        self.windows = []  # (window, {id: control})
        for line in output.splitlines():
            entry = Control(line)
            if entry.kind == "window":
                self.windows.append((entry, {}))
            elif self.windows:
                self.windows[-1][1][entry.id] = entry

    def dialog(self):
        """The main dialog's controls, or None."""
        for window, controls in self.windows:
            if CONNECT in controls:
                return window, controls
        return None

    def boxes(self):
        """The texts of the message boxes shown: their static text 65535."""
        return [controls[65535].text for window, controls in self.windows
                if window.visible and 65535 in controls]

    def box_icons(self):
        """The icons the message boxes show: their visible controls that hold one."""
        return [control for window, controls in self.windows
                if window.visible and 65535 in controls
                for control in controls.values() if control.visible and control.icon]


class TickwellExe(unittest.TestCase):
    desktop = None
    prefix = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tickwell-exe-", dir=PROGRAMS.scratch)
        cls.prefix = os.path.join(cls.scratch, "prefix")
        cls.desktop = Desktop()
        # Made on the display, where the desktop that its making starts must be.
        subprocess.run([PROGRAMS.prefix_script, cls.prefix], check=True, timeout=300,
                       env=cls.desktop.env, stdout=subprocess.DEVNULL)
        cls.wine_env = {"WINEPREFIX": cls.prefix, "WINEDLLOVERRIDES": "mscoree,mshtml=",
                        "WINEDEBUG": "-all"}

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        subprocess.run(["wineserver", "-k"], env={**os.environ, **cls.wine_env},
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def probe(self, *args):
        try:
            done = subprocess.run([PROGRAMS.wine, PROGRAMS.probe, *args],
                                  env={**self.desktop.env, **self.wine_env}, capture_output=True,
                                  text=True, encoding="utf-8", timeout=30)
        except subprocess.TimeoutExpired as stuck:
            raise LookupError("tickwell-probe %s took too long" % (args,)) from stuck
        self.assertEqual(done.returncode, 0, "tickwell-probe %s: %s" % (args, done.stderr))
        return done.stdout

    def screen(self):
        return Screen(self.probe("windows"))

    def controls(self):
        found = self.screen().dialog()
        if found is None:
            raise LookupError("no dialog")
        return found[1]

    def wait_control(self, id, predicate, message):
        return wait_until(lambda: predicate(self.controls()[id]),
                          message="%s; control %d is %r" % (message, id,
                                                           self.controls().get(id)))

    def wait_text(self, id, text):
        self.wait_control(id, lambda c: c.text == text, "control %d did not show %r" % (id, text))

    def start(self, *gateway_options):
        self.gateway = Gateway(*gateway_options)
        self.addCleanup(self.gateway.close)
        self.app = self.desktop.launch(
            [PROGRAMS.wine, PROGRAMS.tickwell],
            env={**self.wine_env, "WINEDEBUG": "+loaddll"})
        self.addCleanup(self.app.terminate)
        wait_until(lambda: self.desktop.xdotool("search", "--name", "^Tickwell$").split(),
                   timeout=60, message="Tickwell.exe showed no window:\n" + self.app.log)
        wait_until(lambda: self.screen().dialog(), timeout=60,
                   message="Tickwell.exe showed no dialog:\n" + self.app.log)
        self.play_window_manager()
        return self.controls()

    def play_window_manager(self):
        """Takes the program's mapped windows out of the withdrawn state, as a window manager
        would. Wine hides a managed window only once one has, and waits 2 s for one before it
        gives up (winex11's wait_for_withdrawn_state). This display has none: the test plays its
        part, so that a window's end takes the program's own time."""
        display = Xlib.display.Display(self.desktop.display)
        try:
            for xid in self.desktop.mapped("^Tickwell$"):
                display.create_resource_object("window", int(xid)).change_property(
                    display.intern_atom("WM_STATE"), display.intern_atom("WM_STATE"), 32,
                    [1, 0])  # NormalState, no icon window
            display.sync()
        finally:
            display.close()

    def on_dialog_x_window(self, action):
        """action(display, window) on the dialog's X window, over a connection of its own."""
        xid = wait_until(lambda: self.desktop.xdotool(
            "search", "--onlyvisible", "--name", "^Tickwell$").split(),
            message="no X window of the dialog")[0]
        display = Xlib.display.Display(self.desktop.display)
        try:
            done = action(display, display.create_resource_object("window", int(xid)))
            display.sync()
            return done
        finally:
            display.close()

    def window_icons(self):
        """The dialog's icons as X has them, {(width, height): pixels}, each pixel an (r, g, b)
        or None where it is transparent."""
        found = self.on_dialog_x_window(lambda display, window: window.get_full_property(
            display.intern_atom("_NET_WM_ICON"), X.AnyPropertyType))
        values, icons = list(found.value) if found else [], {}
        while len(values) >= 2:
            width, height = values[:2]
            argb, values = values[2:2 + width * height], values[2 + width * height:]
            icons[(width, height)] = [
                ((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) if v >> 24 else None for v in argb]
        return icons

    @staticmethod
    def picture(size):
        """The icon's picture of that size as window_icons gives it: a hand-drawn one, or the
        one drawn from the design."""
        path = os.path.join(RES, "tickwell-%d.png" % size)
        if os.path.exists(path):
            return make_icon.read_png(path)[2]
        return [pixel[:3] if pixel[3] else None for row in draw_icon.draw(size) for pixel in row]

    def set_dpi(self, dpi):
        """The prefix's DPI for the programs started from now on."""
        subprocess.run([PROGRAMS.wine, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                        "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                       env={**self.desktop.env, **self.wine_env}, check=True,
                       stdout=subprocess.DEVNULL, timeout=60)

    def layout(self):
        """The probe's layout of the dialog: (DPI, base units, client size), and for each control
        by ID its rectangle in the dialog's client area, the room for its text and the text's
        width."""
        dialog, controls = None, {}
        for line in self.probe("layout", DESCRIPTION["DIALOG"]["font_face"],
                               str(DESCRIPTION["DIALOG"]["font_points"])).splitlines():
            fields = line.split("\t")
            numbers = list(map(int, fields[1:]))
            if fields[0] == "dialog":
                dialog = numbers
            else:
                controls[numbers[0]] = numbers[1:]
        return dialog, controls

    def click(self, id):
        self.desktop.click(*self.controls()[id].center)

    def enter(self, id, text):
        """Clicks into an edit, empties it and types the text."""
        self.click(id)
        self.desktop.key("End", *["BackSpace"] * 70)
        self.desktop.type(text)
        self.wait_text(id, text)

    def dismiss_box(self, text):
        """Waits for the message box with the text, which shows no icon, and closes it with
        Enter."""
        wait_until(lambda: self.screen().boxes() == [text],
                   message="no box %r; shown: %r" % (text, self.screen().boxes()))
        self.assertEqual(self.screen().box_icons(), [], "the box %r" % text)
        self.play_window_manager()
        self.desktop.key("Return")
        wait_until(lambda: not self.screen().boxes(), message="the box stayed")

    def assert_escape_ends_it(self, what):
        self.assert_ends_it(lambda: self.desktop.key("Escape"), "Escape " + what)

    def assert_ends_it(self, request, what):
        """request() ends the process itself, not only its window, within a second."""
        started = time.monotonic()
        request()
        try:
            code = self.app.wait_exit(10)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end within 10 s of " + what)
        took = time.monotonic() - started
        print("ended %.2f s after %s" % (took, what))
        self.assertEqual(code, 0)
        self.assertLess(took, 1, what)

    def port_holders(self, pty):
        """The processes of the test's prefix that hold the gateway's pty open: the program and
        Wine's server while the port is open."""
        marker = ("WINEPREFIX=" + self.prefix).encode()
        ours = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as environment:
                    if marker in environment.read().split(b"\0"):
                        ours.append(int(pid))
            except OSError:  # ended meanwhile
                pass
        return holders(pty, ours)

    def assert_loss_told(self, lose, cause, what, usb=False):
        """lose() ends the connection: within a second one box says so, with the cause's code and
        words, and the dialog is as after 切断, the node's values kept. Returns the dialog's
        controls, the box dismissed."""
        before = self.controls()
        rows = [(before[c].checked, before[on].text, before[off].text) for c, on, off in ROWS]
        self.assertEqual((before[CONNECT].text, self.screen().boxes()), ("切断", []), what)
        shown = self.desktop.mapped("^Tickwell$")
        started = time.monotonic()
        lose()
        took = self.desktop.seconds_until_mapped("^Tickwell$", started, shown)
        print("the box %.2f s after %s" % (took, what))
        screen = self.screen()
        self.assertEqual(len(screen.boxes()), 1, screen.boxes())
        self.assertRegex(screen.boxes()[0], r"\A%s%d \([^()\n]+\)\Z" % (LOST, cause), what)
        controls = screen.dialog()[1]
        self.assertEqual((controls[CONNECT].text, controls[MODEL].text), ("接続", ""), what)
        self.assertEqual([controls[id].enabled for id in (CONNECT, NODE, LAN, USB, PORT_LIST,
                                                          ADDRESS, PORT, RECEIVE, APPLY,
                                                          START_STOP)],
                         [True] * 4 + [usb, not usb, not usb] + [False] * 3, what)
        self.assertEqual([(controls[c].checked, controls[on].text, controls[off].text)
                          for c, on, off in ROWS], rows, what)
        self.assertLess(took, 1, what)
        self.dismiss_box(screen.boxes()[0])
        return self.controls()

    def assert_nothing_happens(self, after):
        """A key that must do nothing: no box, no frame, the dialog still disconnected."""
        time.sleep(1)
        self.assertIsNone(self.app.process.poll(), "the program ended after " + after)
        screen = self.screen()
        self.assertIsNotNone(screen.dialog(), "the dialog ended after " + after)
        self.assertEqual(screen.boxes(), [], after)
        self.assertEqual(screen.dialog()[1][CONNECT].text, "接続", after)
        self.assertEqual(self.gateway.received(), [], after)

    def test_lan_connect_read_apply_start_stop_disconnect_loss_close_box(self):
        controls = self.start()
        # Common controls 6 from the side-by-side store, as the manifest asks.
        self.assertRegex(self.app.log, r"(?i)Loaded L\"C:\\\\windows\\\\winsxs\\\\amd64_microsoft"
                         r"\.windows\.common-controls_6595b64144ccf1df_6\.0\.[^\"]*comctl32\.dll")

        start_state = {
            LAN: dict(checked=True, enabled=True), USB: dict(checked=False, enabled=True),
            ADDRESS: dict(enabled=True, text=""), PORT: dict(enabled=True, text="10003"),
            NODE: dict(enabled=True, text=""), PORT_LIST: dict(enabled=False),
            CONNECT: dict(enabled=True, text="接続"), RECEIVE: dict(enabled=False),
            APPLY: dict(enabled=False), START_STOP: dict(enabled=False),
            MODEL: dict(text=""), RUNNING: dict(text=""), BUSY: dict(visible=False),
            VERSION: dict(visible=True, text="Version 1.00"),
        }
        for check, on, off in ROWS:
            start_state[check] = dict(enabled=False, visible=True)
            start_state[on] = start_state[off] = dict(enabled=False, visible=True, text="10")
        for id, want in start_state.items():
            got = {key: getattr(controls[id], key) for key in want}
            self.assertEqual(got, want, "control %d at start" % id)

        # Enter does nothing, in an edit or on the focused 接続 button (tab order: node, LAN,
        # address, port, then 接続 past the disabled list); Space presses the button.
        self.click(NODE)
        self.desktop.key("Return")
        self.assert_nothing_happens("Enter in the node edit")
        self.desktop.key("Tab", "Tab", "Tab", "Tab", "Return")
        self.assert_nothing_happens("Enter on 接続")
        self.desktop.key("space")
        self.dismiss_box("LAN接続の場合、接続先アドレスを設定してください。")

        self.enter(ADDRESS, "127.0.0.1")
        self.enter(PORT, self.gateway.port)
        self.enter(NODE, "1")
        self.click(CONNECT)
        self.wait_text(MODEL, MODEL_TEXT)
        self.wait_text(RUNNING, "Non-active")
        self.gateway.wait_received(
            ["01MD", "01OJ", "01OH"] + ["01OI" + c for c in ("\\x20", "!", '"', "#", "$")])
        controls = self.controls()
        self.assertEqual(controls[CONNECT].text, "切断")
        self.assertEqual([(controls[check].checked, controls[on].text, controls[off].text)
                          for check, on, off in ROWS],
                         [(True, "5", "5"), (False, "10", "20"), (True, "3", "12"),
                          (False, "30", "30"), (True, "1", "9")])
        self.assertEqual([controls[id].enabled for id in (NODE, LAN, USB, ADDRESS, PORT)],
                         [False] * 5)
        self.desktop.screenshot(os.path.join(PROGRAMS.shots, "tickwell-exe-connected.png"))

        # Output 2 on for 2.5 s, off for the 2 s it had.
        self.click(ROWS[1][0])
        self.wait_control(ROWS[1][1], lambda c: c.enabled, "DO2's ON time stayed disabled")
        self.enter(ROWS[1][1], "25")
        self.click(APPLY)
        self.dismiss_box("設定を反映しました。")
        self.gateway.wait_received(["01OC'!", "01OT\\x200505", "01OT!1914", '01OT"030C',
                                    "01OT#1E1E", "01OT$0109"])

        self.click(START_STOP)
        self.wait_text(RUNNING, "Active")
        self.gateway.wait_received(["01OL("])
        self.click(START_STOP)
        self.wait_text(RUNNING, "Non-active")
        self.gateway.wait_received(["01OL\\x20"])

        self.click(RECEIVE)
        self.gateway.wait_received(["01OJ", "01OH", "01OI\\x20", "01OI!"])
        self.wait_control(RECEIVE, lambda c: c.enabled, "設定受信 stayed disabled")
        self.assertEqual(self.controls()[ROWS[1][1]].text, "25")

        self.click(CONNECT)
        self.wait_text(CONNECT, "接続")
        controls = self.controls()
        self.assertEqual((controls[MODEL].text, controls[START_STOP].enabled), ("", False))

        # The gateway ends while connected: its end of the stream, and nothing of the
        # connection is left (a socket still open would wait in CLOSE_WAIT).
        self.click(CONNECT)
        self.wait_text(RUNNING, "Non-active")
        port = int(self.gateway.port)
        self.assertEqual(len(tcp_sockets(ESTABLISHED, remote_port=port)), 1)
        self.assert_loss_told(self.gateway.close, 20000, "the gateway's end")
        self.assertEqual(tcp_sockets(CLOSE_WAIT, remote_port=port), [])
        # The close box, which Wine draws at the right of its own caption.
        x, y, width, _ = self.screen().dialog()[0].rect
        self.assert_ends_it(lambda: self.desktop.click(x + width - 12, y + 10),
                            "the close box after the gateway's end")

    def test_sharp_at_every_scale(self):
        """At 96, 144 and 192 DPI, one start each: the dialog and every control where the
        template's dialog units put them with the base units of the dialog's font at that DPI,
        within a pixel, those units the DPI's factor times the ones at 96, within their rounding;
        every text that is whole at 96 whole there too; the icons of the DPI's own sizes."""
        self.addCleanup(self.set_dpi, 96)
        template = DESCRIPTION["DIALOG"]
        units = [(c[1], c[3:7]) for c in DESCRIPTION["HEAD"] + DESCRIPTION["TAIL"]]
        for row, ids in enumerate(DESCRIPTION["ROW_IDS"]):
            units += [(id, (x, y + row * DESCRIPTION["ROW_STEP"], width, height))
                      for id, (_, _, x, y, width, height, _, _) in zip(ids, DESCRIPTION["ROW"])]
        texts = {}
        for dpi in (96, 144, 192):
            self.set_dpi(dpi)
            self.start()
            (probe_dpi, base_x, base_y, width, height), controls = self.layout()
            icons = self.window_icons()
            self.app.terminate()
            self.assertEqual(probe_dpi, dpi)
            if dpi == 96:
                base_96 = (base_x, base_y)
            factor = dpi / 96
            self.assertLessEqual(abs(base_x - base_96[0] * factor), 1, dpi)
            self.assertLessEqual(abs(base_y - base_96[1] * factor), 1, dpi)

            def pixels(value, base, per):
                return (2 * value * base + per) // (2 * per)  # MulDiv's rounding

            def near(got, want):
                return all(abs(g - w) <= 1 for g, w in zip(got, want))

            self.assertTrue(near((width, height), (pixels(template["width"], base_x, 4),
                                                    pixels(template["height"], base_y, 8))),
                            "the dialog at %d DPI: %r" % (dpi, (width, height)))
            for id, (x, y, w, h) in units:
                want = (pixels(x, base_x, 4), pixels(y, base_y, 8), pixels(w, base_x, 4),
                        pixels(h, base_y, 8))
                got = controls[id][:4]
                if id == PORT_LIST:  # a drop-down list is as high as its field
                    got, want = got[:3], want[:3]
                elif id == SEPARATOR:  # Wine's etched line adds its edge, a pixel each side
                    got = got[:2] + [got[2] - 2] + got[3:]
                self.assertTrue(near(got, want),
                                "control %d at %d DPI: %r, not %r" % (id, dpi, got, want))
                room, text_width = controls[id][4:]
                if room:
                    texts.setdefault(id, []).append((dpi, text_width, room))
            sizes = [(size * dpi // 96,) * 2 for size in (16, 32)]
            self.assertEqual(sorted(icons), sizes)
            for size, icon in icons.items():
                if size[0] in (16, 20, 24, 32, 48):
                    self.assertEqual(icon, self.picture(size[0]), "%r at %d DPI" % (size, dpi))
                else:
                    # The 256-pixel picture scaled down: nearer the design than the next
                    # smaller picture stretched.
                    self.assertLess(*(difference(image, self.picture(size[0]))
                                      for image in (icon, stretched(self.picture(48), 48, size[0]))),
                                    "%r at %d DPI" % (size, dpi))
        cut_at_96 = sorted(id for id, ((_, text_width, room), *_) in texts.items()
                           if text_width > room)
        print("texts wider than their controls at 96 DPI:", cut_at_96)
        for id, ((_, text_width, room), *others) in texts.items():
            if text_width <= room:
                for dpi, width, room in others:
                    self.assertLessEqual(width, room, "control %d's text at %d DPI" % (id, dpi))

    def test_usb_through_a_com_port_ports_that_come_and_go_and_its_loss(self):
        self.probe("add-port", "Communications Port", "Communications Port", "COM8")
        com7_interface = self.probe("add-port", "Simulated USB gateway", "USB Serial Port",
                                    "COM7").strip()
        # The simulator's pty as the prefix's COM7, for as long as it runs.
        com7 = os.path.join(self.prefix, "dosdevices", "com7")
        controls = self.start("--pty", "--pty-link", com7)
        usb = "Simulated USB gateway (COM7)"
        # In enumeration order, and the one with "USB" in its name chosen.
        self.assertEqual(controls[PORT_LIST].text, "Communications Port (COM8)|%s|1" % usb)
        self.assertFalse(controls[PORT_LIST].enabled)
        self.click(USB)
        self.wait_control(PORT_LIST, lambda c: c.enabled, "the port list stayed disabled")
        self.assertEqual([self.controls()[id].enabled for id in (ADDRESS, PORT)], [False, False])
        self.enter(NODE, "1")
        self.click(CONNECT)
        self.wait_text(MODEL, MODEL_TEXT)
        self.gateway.wait_received(["01MD", "01OJ", "01OH"])
        self.click(CONNECT)
        self.wait_text(CONNECT, "接続")

        # A port that arrives is listed once the system says so; a removed one goes.
        com9_interface = self.probe("add-port", "Another USB gateway", "USB Serial Port",
                                    "COM9").strip()
        time.sleep(1)
        self.assertEqual(self.controls()[PORT_LIST].text,
                         "Communications Port (COM8)|%s|1" % usb)
        self.probe("device-change", "arrival", "COM9")
        with_com9 = "Communications Port (COM8)|%s|Another USB gateway (COM9)|1" % usb
        self.wait_text(PORT_LIST, with_com9)
        # The interface's notification of the same arrival is no second refresh: a port that
        # came meanwhile without a word stays unlisted. Its own notification alone lists it, as
        # for a driver that does not broadcast.
        com10_interface = self.probe("add-port", "Quiet gateway", "USB Serial Port",
                                     "COM10").strip()
        self.probe("interface-change", "arrival", com9_interface)
        time.sleep(0.5)
        self.assertEqual(self.controls()[PORT_LIST].text, with_com9)
        self.probe("interface-change", "arrival", com10_interface)
        self.wait_text(PORT_LIST, with_com9[:-2] + "|Quiet gateway (COM10)|1")

        # The simulator ends and its pty hangs up, as a USB adapter pulled out does: Wine fails
        # the pending read with ERROR_BROKEN_PIPE. Nothing of the port is left open, and the
        # list is made anew: a port that left unannounced meanwhile is gone from it.
        self.click(CONNECT)
        self.wait_text(MODEL, MODEL_TEXT)
        pty = self.gateway.pty
        self.assertNotEqual(self.port_holders(pty), [])
        self.probe("remove-port", "COM9")
        self.probe("remove-port", "COM10")
        controls = self.assert_loss_told(self.gateway.close, 109, "the pty's hang-up", usb=True)
        self.assertEqual(controls[PORT_LIST].text, "Communications Port (COM8)|%s|1" % usb)
        self.assertEqual(self.port_holders(pty), [])

        # The port opens again on the simulator's next pty. The removal of another port changes
        # nothing: the next exchange, handled after it, goes out.
        self.gateway = Gateway("--pty", "--pty-link", com7)
        self.addCleanup(self.gateway.close)
        self.click(CONNECT)
        self.wait_text(MODEL, MODEL_TEXT)
        self.probe("device-change", "removal", "COM8")
        asked = len(self.gateway.received())
        self.click(RECEIVE)
        wait_until(lambda: self.gateway.received()[asked:][:2] == ["01OJ", "01OH"],
                   message="設定受信 sent nothing after the removal of another port")
        self.wait_control(RECEIVE, lambda c: c.enabled, "設定受信 stayed disabled")
        controls = self.controls()
        self.assertEqual((controls[CONNECT].text, controls[PORT_LIST].text, self.screen().boxes()),
                         ("切断", "Communications Port (COM8)|%s|1" % usb, []))

        # The removal of its own port ends the connection, with the system's cause, told by the
        # interface's notification alone, once the device is gone; the broadcast of the same
        # removal that follows changes nothing.
        pty = self.gateway.pty
        self.assertNotEqual(self.port_holders(pty), [])
        self.probe("remove-port", "COM7")
        controls = self.assert_loss_told(
            lambda: self.probe("interface-change", "removal", com7_interface), 1617,
            "the removal of its port", usb=True)
        self.assertEqual(controls[PORT_LIST].text, "Communications Port (COM8)|0")
        self.assertEqual(self.port_holders(pty), [])
        self.probe("device-change", "removal", "COM7")
        time.sleep(0.5)
        self.assertEqual(self.screen().boxes(), [])
        self.assert_escape_ends_it("after the removal of its port")

    def test_escape_while_a_silent_node_is_asked(self):
        self.start("--node", "1,silent")
        self.enter(ADDRESS, "127.0.0.1")
        self.enter(PORT, self.gateway.port)
        self.enter(NODE, "1")
        self.click(CONNECT)
        self.wait_text(CONNECT, "中断")
        self.wait_control(BUSY, lambda c: c.visible, "the busy indicator did not show")
        self.assertFalse(self.controls()[VERSION].visible)
        self.gateway.wait_received(["01MD"])
        self.assert_escape_ends_it("while a silent node is asked")

    # While the program waits, only the kernel's socket table is read: a window whose thread
    # waited would answer no one.
    def test_escape_during_the_connect_wait(self):
        port = full_listener(self)
        self.start()
        self.enter(ADDRESS, "127.0.0.1")
        self.enter(PORT, str(port))
        self.enter(NODE, "1")
        self.click(CONNECT)
        a_second_into(time.monotonic(), connecting(port), "the connect wait")
        self.assert_escape_ends_it("1 s into the connect wait")

    def test_escape_while_start_stop_waits_for_the_node(self):
        self.start()
        self.enter(ADDRESS, "127.0.0.1")
        self.enter(PORT, self.gateway.port)
        self.enter(NODE, "1")
        self.click(CONNECT)
        self.wait_text(RUNNING, "Non-active")
        self.wait_control(START_STOP, lambda c: c.enabled, "Start/Stop stayed disabled")
        # The gateway stops: the command it is sent stays unread and unanswered, and the
        # exchange would wait its whole 10 s.
        self.gateway.process.send_signal(signal.SIGSTOP)
        self.addCleanup(self.gateway.process.send_signal, signal.SIGCONT)
        # Pressed with the pointer, the button takes the keyboard and is disabled at once.
        self.click(START_STOP)
        a_second_into(time.monotonic(), unread_at(int(self.gateway.port)), "Start/Stop's wait")
        self.assert_escape_ends_it("1 s into Start/Stop's wait")
        self.gateway.process.send_signal(signal.SIGCONT)
        self.gateway.wait_received(["01OL("])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tickwell", required=True, help="Tickwell.exe")
    parser.add_argument("--probe", required=True, help="tickwell-probe.exe")
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix-script", required=True, help="tools/wine-prefix.sh")
    parser.add_argument("--sim", required=True, help="the Linux build's tickwell-sim")
    parser.add_argument("--shots", required=True, help="folder for screenshots")
    parser.add_argument("--scratch", required=True, help="folder for the test's Wine prefix")
    PROGRAMS, rest = parser.parse_known_args()
    session_test.PROGRAMS.sim = PROGRAMS.sim
    os.makedirs(PROGRAMS.shots, exist_ok=True)
    os.makedirs(PROGRAMS.scratch, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
