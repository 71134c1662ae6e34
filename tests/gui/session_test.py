#!/usr/bin/python3
"""Tickwell as a person uses it: the real program in a virtual display, driven with the keyboard
and the pointer, against the real simulated gateway."""

import argparse
import errno
import os
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, wait_until  # noqa: E402
from sockets import (  # noqa: E402
    CLOSE_WAIT, ESTABLISHED, a_second_into, connecting, full_listener, holders, tcp_sockets,
    unread_at)

PROGRAMS = argparse.Namespace()

# Text entries in tab order: node, address, port, then each output row's ON and OFF time.
NODE, ADDRESS, PORT = 0, 1, 2
LOST = "ゲートウェイとの接続が切れました。\n通信エラー : "


def on_time(row):
    return 3 + 2 * row


def context_switches(pid):
    """How often the process's threads have left the CPU so far: each time one sleeps and is
    woken again counts (voluntary), and each time one is preempted (nonvoluntary)."""
    total = 0
    task = "/proc/%d/task" % pid
    for thread in os.listdir(task):
        try:
            with open(os.path.join(task, thread, "status")) as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:",
                                        "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:  # the thread ended meanwhile
            pass
    return total


class Gateway:
    """tickwell-sim on a free port; the frames it logs are collected as they come."""

    def __init__(self, *options):
        self.process = subprocess.Popen(
            [PROGRAMS.sim, "--listen", "127.0.0.1:0", *options],
            stdout=subprocess.PIPE, text=True, encoding="utf-8")
        first = self.process.stdout.readline().strip()
        if not first.startswith("listening on 127.0.0.1:"):
            raise RuntimeError("tickwell-sim said: %r" % first)
        self.port = first.rsplit(":", 1)[1]
        self.pty = None
        if "--pty" in options:
            second = self.process.stdout.readline().strip()
            if not second.startswith("pty "):
                raise RuntimeError("tickwell-sim said: %r" % second)
            self.pty = second[len("pty "):]
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def received(self):
        return [line[3:] for line in list(self.lines) if line.startswith("rx ")]

    def wait_received(self, frames):
        """Waits until the frames have come one after another, anywhere in what it received."""
        def arrived():
            seen = self.received()
            return any(seen[i:i + len(frames)] == frames for i in range(len(seen)))
        wait_until(arrived, message="the gateway did not receive %r; it had %r"
                   % (frames, self.received()))

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.reader.join(10)
        self.process.stdout.close()


def connect_over_lan(window, gateway, node="1"):
    """Enters the gateway's LAN address and the node, and presses 接続."""
    window.enter(ADDRESS, "127.0.0.1")
    window.enter(PORT, gateway.port)
    window.enter(NODE, node)
    window.find("push button", "接続").click()


class TickwellSession(unittest.TestCase):
    desktop = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start(self, *gateway_options, arguments=()):
        self.gateway = Gateway(*gateway_options)
        self.addCleanup(self.gateway.close)
        self.app = self.desktop.launch([PROGRAMS.tickwell, *arguments(self.gateway)]
                                       if callable(arguments) else [PROGRAMS.tickwell, *arguments])
        self.addCleanup(self.app.terminate)
        self.window = self.app.window("Tickwell")
        return self.window

    def connect(self, node="1"):
        connect_over_lan(self.window, self.gateway, node)

    def button(self, name):
        return self.window.find("push button", name)

    def disturbances(self):
        """What shows, while disconnected, that a key did something; empty when nothing did."""
        if self.app.process.poll() is not None:
            return ["the program ended"]
        found = []
        if [w.name for w in self.app.windows() if w.showing] != ["Tickwell"]:
            found.append("another window showed")
        if not self.window.find_all("push button", "接続"):
            found.append("the dialog began to connect")
        if self.gateway.received():
            found.append("the gateway received %r" % self.gateway.received())
        return found

    def assert_tab_undisturbed(self, reaches, after):
        """Presses Tab and waits until the focus reaches `reaches`: the keys before it have been
        handled then, and they must have changed nothing.  The window has the keyboard already,
        and may be gone if the keys ended it."""
        self.desktop.key("Tab")
        wait_until(lambda: reaches.focused or self.disturbances(),
                   message="Tab after %s did not reach %r" % (after, reaches))
        self.assertEqual(self.disturbances(), [], "after " + after)

    def assert_loss_told(self, lose, cause, what):
        """lose() ends the connection: within a second one box says so, with the cause's code and
        words, and the window is as after 切断, the node's values kept. The box is dismissed."""
        window = self.window
        self.button("切断")
        times = [window.find("text", index=on_time(row)).text for row in range(5)]
        shown = self.desktop.mapped("^tickwell$")
        started = time.monotonic()
        lose()
        took = self.desktop.seconds_until_mapped("^tickwell$", started, shown)
        print("the box %.2f s after %s" % (took, what))
        box = self.app.window("tickwell")
        box.find("label", text=re.compile(r"\A%s%d \([^()\n]+\)\Z" % (LOST, cause)))
        self.assertEqual([w.name for w in self.app.windows() if w.showing],
                         ["Tickwell", "tickwell"], what)
        self.assertTrue(self.button("接続").enabled, what)
        self.assertEqual([self.button(name).enabled for name in ("設定受信", "設定反映",
                                                                 "Start/Stop")],
                         [False] * 3, what)
        self.assertEqual(window.find_all("label", text=re.compile("ID : ")), [], what)
        self.assertTrue(window.find("text", index=NODE).enabled, what)
        self.assertEqual([window.find("text", index=on_time(row)).text for row in range(5)],
                         times, what)
        self.assertLess(took, 1, what)
        box.key("Return")
        wait_until(lambda: not box.showing, message="the message box stayed")

    def assert_ends_in_time(self, request, what):
        started = time.monotonic()
        request()
        self.assertEqual(self.app.wait_exit(10), 0)
        took = time.monotonic() - started
        print("ended %.2f s after %s" % (took, what))
        self.assertLess(took, PROGRAMS.exit_limit)

    def test_connect_read_apply_start_stop_disconnect_close(self):
        window = self.start()
        self.assertTrue(window.find("radio button", "LAN接続").checked)
        self.assertEqual(window.find("text", index=PORT).text, "10003")
        self.assertFalse(self.button("設定反映").enabled)
        self.assertFalse(self.button("Start/Stop").enabled)

        # Enter does nothing, neither in an edit with every connection field valid nor on a
        # focused button; Space presses the button.
        window.enter(ADDRESS, "127.0.0.1")
        # The port and time entries take digits only.
        window.enter(PORT, "x" + self.gateway.port, shows=self.gateway.port)
        window.enter(NODE, "1")
        node, lan = window.find("text", index=NODE), window.find("radio button", "LAN接続")
        connect = self.button("接続")
        window.key("Return", "KP_Enter")
        self.assert_tab_undisturbed(reaches=lan, after="Enter in the node edit")
        # Once more a step later: GTK presses a button it activates only after a short delay.
        window.find("text", index=PORT).click()
        self.assert_tab_undisturbed(reaches=connect, after="Enter in the node edit")
        window.key("Return", "KP_Enter")
        self.assert_tab_undisturbed(reaches=node, after="Enter on the focused 接続 button")
        window.key("shift+Tab")
        connect.wait(lambda w: w.focused)
        window.key("space")
        window.find("label", text="KX-101     ID : 3")
        self.button("切断")
        self.gateway.wait_received(
            ["01MD", "01OJ", "01OH"] + ["01OI" + c for c in ("\\x20", "!", '"', "#", "$")])
        window.find("label", text="Non-active")
        for row in range(5):
            self.assertTrue(window.find("check box", "DO%d 有効" % (row + 1)).showing)

        # The pressed button is disabled while it works and has the keyboard again after.
        self.button("設定受信").click()
        self.gateway.wait_received(["01OJ", "01OH", "01OI\\x20", "01OI!"])
        wait_until(lambda: self.button("設定受信").focused,
                   message="the keyboard did not come back to 設定受信")

        # The default node has outputs 1, 3 and 5 enabled; output 2 on for 2.5 s, off for the
        # 2 s it had.
        window.find("check box", "DO2 有効").click()
        wait_until(lambda: window.find("text", index=on_time(1)).enabled)
        window.enter(on_time(1), "2.5", shows="25")
        self.button("設定反映").click()
        box = self.app.window("tickwell")
        box.find("label", text="設定を反映しました。")
        # A box with an icon is a typed GTK message, which AT-SPI names by its type
        # ("Information", "Warning"...): this one has only its caption.
        self.assertEqual(box.name, "tickwell")
        self.gateway.wait_received(["01OC'!", "01OT\\x200505", "01OT!1914"])
        box.key("Return")
        wait_until(lambda: not box.showing, message="the message box stayed")
        wait_until(lambda: self.button("設定反映").focused,
                   message="the keyboard did not come back to 設定反映")
        self.desktop.screenshot(os.path.join(PROGRAMS.shots, "connected.png"), window)

        self.button("Start/Stop").click()
        window.find("label", text="Active")
        self.gateway.wait_received(["01OL("])
        self.button("Start/Stop").click()
        window.find("label", text="Non-active")
        self.gateway.wait_received(["01OL\\x20"])

        self.button("切断").click()
        self.button("接続")
        wait_until(lambda: not window.find_all("label", text="KX-101     ID : 3"))
        self.assertFalse(self.button("Start/Stop").enabled)

        # The gateway ends while connected: its end of the stream, and nothing of the connection
        # is left (a socket still open would wait in CLOSE_WAIT).
        self.button("接続").click()
        window.find("label", text="Non-active")
        port = int(self.gateway.port)
        self.assertEqual(len(tcp_sockets(ESTABLISHED, remote_port=port)), 1)
        self.assert_loss_told(self.gateway.close, 20000, "the gateway's end")
        self.assertEqual(tcp_sockets(CLOSE_WAIT, remote_port=port), [])
        self.assert_ends_in_time(lambda: window.key("Escape"), "Escape after the gateway's end")

    def test_an_idle_connected_window_sleeps(self):
        window = self.start()
        self.connect()
        window.find("label", text="Non-active")
        self.button("設定受信").click()
        self.gateway.wait_received(["01OJ", "01OH", "01OI\\x20"])
        wait_until(lambda: self.button("設定反映").enabled)
        # Nothing is asked of the program meanwhile, not even through the accessibility bus.
        time.sleep(1)
        before = context_switches(self.app.pid)
        time.sleep(10)
        woken = context_switches(self.app.pid) - before
        print("idle and connected: %d wake-ups in 10 s" % woken)
        # The link's receive thread waits 100 ms at a time: about 100 in 10 s. A busy
        # indicator animating out of sight adds 60 a second.
        self.assertLess(woken, 400)

    def test_usb_through_a_port_given_on_the_command_line(self):
        window = self.start("--pty", arguments=lambda gateway: [
            "--port", "/dev/null", "--port", gateway.pty + "=Simulated USB gateway"])
        usb = "Simulated USB gateway (%s)" % self.gateway.pty
        ports = window.find("combo box")
        self.assertFalse(ports.enabled)
        window.find("radio button", "USB接続").click()
        ports.wait(lambda w: w.enabled)
        # Listed after the system's ports and the plain one given before it, and chosen for
        # the "USB" in its name.
        self.assertEqual(ports.name, usb)
        self.assertEqual([item.name for item in ports.find_all("menu item")][-2:],
                         ["Serial port (/dev/null)", usb])
        window.enter(NODE, "1")
        self.button("接続").click()
        window.find("label", text="KX-101     ID : 3")
        self.gateway.wait_received(["01MD", "01OJ", "01OH"])
        self.button("切断").click()
        self.button("接続")
        wait_until(lambda: not window.find_all("label", text="KX-101     ID : 3"))
        self.assertEqual(ports.name, usb)

        # The simulator ends and its pty hangs up, as a USB adapter pulled out does: EIO, and the
        # port is closed.
        self.button("接続").click()
        window.find("label", text="KX-101     ID : 3")
        self.assertNotEqual(holders(self.gateway.pty, [self.app.pid]), [])
        self.assert_loss_told(self.gateway.close, errno.EIO, "the pty's hang-up")
        self.assertEqual(holders(self.gateway.pty, [self.app.pid]), [])
        self.assertTrue(ports.enabled)
        self.assert_ends_in_time(lambda: window.key("Escape"), "Escape after the pty's hang-up")

    def test_a_bad_option_is_named_and_ends_the_program_with_2(self):
        done = subprocess.run([PROGRAMS.tickwell, "--port"], capture_output=True, text=True,
                              timeout=10)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr,
                         "tickwell: --port needs a value: DEVICE[=DESCRIPTION] (see --help)\n")
        self.assertEqual(done.stdout, "")

    def test_closing_while_the_node_is_asked_ends_within_a_second(self):
        window = self.start("--node", "1,silent")
        self.connect()
        self.button("中断")
        self.gateway.wait_received(["01MD"])
        window.activate()
        self.assert_ends_in_time(lambda: self.desktop.key("Escape"), "Escape")

    # While the program waits, only the kernel's socket table is read: a window whose thread
    # waited would answer no one.
    def test_escape_during_the_connect_wait(self):
        port = full_listener(self)
        window = self.start()
        window.enter(ADDRESS, "127.0.0.1")
        window.enter(PORT, str(port))
        window.enter(NODE, "1")
        window.find("push button", "接続").click()
        a_second_into(time.monotonic(), connecting(port), "the connect wait")
        self.assert_ends_in_time(lambda: self.desktop.key("Escape"), "Escape in the connect wait")

    def test_escape_while_start_stop_waits_for_the_node(self):
        window = self.start()
        self.connect()
        window.find("label", text="Non-active", timeout=30)
        start_stop = self.button("Start/Stop")
        wait_until(lambda: start_stop.enabled, message="Start/Stop stayed disabled")
        # The gateway stops: the command it is sent stays unread and unanswered, and the
        # exchange would wait its whole 10 s.
        self.gateway.process.send_signal(signal.SIGSTOP)
        self.addCleanup(self.gateway.process.send_signal, signal.SIGCONT)
        start_stop.click()
        a_second_into(time.monotonic(), unread_at(int(self.gateway.port)), "Start/Stop's wait")
        self.assert_ends_in_time(lambda: self.desktop.key("Escape"), "Escape in Start/Stop's wait")
        self.gateway.process.send_signal(signal.SIGCONT)
        self.gateway.wait_received(["01OL("])

    def test_escape_ends_the_dialog_while_and_after_the_settings_are_read(self):
        # A slow node: reading the settings takes seconds, with the pressed button disabled.
        window = self.start("--node", "1,delay=200")
        self.connect()
        window.find("label", text="Non-active", timeout=30)
        receive = self.button("設定受信")
        receive.click()
        receive.wait(lambda w: not w.enabled)
        window.find("progress bar").wait(lambda w: w.showing)
        self.desktop.screenshot(os.path.join(PROGRAMS.shots, "busy.png"), window)
        self.assert_ends_in_time(lambda: window.key("Escape"), "Escape while reading")

        window = self.start()
        self.connect()
        window.find("label", text="Non-active")
        receive = self.button("設定受信")
        receive.click()
        self.gateway.wait_received(["01OJ", "01OH", "01OI\\x20"])
        wait_until(lambda: self.button("設定反映").enabled)
        self.assert_ends_in_time(lambda: window.key("Escape"), "Escape after reading")

    def assert_close_box_ends_it(self, window, what):
        """One close request ends the program within the limit; what it was doing is printed
        when it does not."""
        started = time.monotonic()
        window.close()
        try:
            code = self.app.wait_exit(10)
        except subprocess.TimeoutExpired:
            self.fail("not ended 10 s after %s; its windows: %r; the program's threads:\n%s"
                      % (what, self.desktop.x_windows(self.app.pid), self.app.stacks()))
        took = time.monotonic() - started
        print("ended %.2f s after %s" % (took, what))
        self.assertEqual(code, 0)
        self.assertLess(took, PROGRAMS.exit_limit)

    def test_the_close_box_ends_the_dialog_connected_or_not(self):
        window = self.start()
        self.assert_close_box_ends_it(window, "the close box, disconnected")

        window = self.start()
        self.connect()
        self.button("切断")
        self.assert_close_box_ends_it(window, "the close box, connected")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tickwell", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--shots", required=True, help="folder for screenshots")
    parser.add_argument("--exit-limit", type=float, default=1.0,
                        help="seconds the program may take to end once asked")
    PROGRAMS, rest = parser.parse_known_args()
    os.makedirs(PROGRAMS.shots, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
