"""Drive a real GTK (wxWidgets) window under Xvfb as a person would.

A Desktop is a private X display (Xvfb) with its own D-Bus session bus, so
the GTK accessibility bridge (AT-SPI) is available to the programs it runs.
What a window shows is read through AT-SPI; input goes only through the X
server (xdotool: real key presses and pointer clicks at a widget's on-screen
position), never through AT-SPI actions, so a test goes the same way a
person's hands would.

    with Desktop() as desk:
        app = desk.launch(["build/ui/tickwell"])
        win = app.window("Tickwell")
        status = win.find("label", index=0)
        win.find("push button", "接続").click()
        status.wait(lambda w: w.text == "接続済み")
        win.find("text").click()
        win.key("ctrl+a")
        win.type("COM3")
        desk.screenshot("/tmp/tickwell.png", win)

Role names are AT-SPI's; WX_ROLES gives the one each wx control shows as.
Entries have no accessible name: find them by role and index.
Reads follow the program as it changes: poll them with wait_until(), which
also gives AT-SPI its events (windows and programs coming and going).

Needs Debian's python3 (/usr/bin/python3, for python3-gi) and the packages
xvfb xdotool imagemagick dbus at-spi2-core python3-gi gir1.2-atspi-2.0
python3-xlib, with fonts-noto-cjk for Japanese to show in screenshots.
AT-SPI keeps one connection per process, so one Desktop at a time per
process; start it once (e.g. per test module) and launch programs in it.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from typing import NamedTuple

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:  # pragma: no cover - set-up fault
    raise ImportError(
        "desktop.py needs python3-gi and gir1.2-atspi-2.0; run it with "
        "Debian's /usr/bin/python3: %s" % error) from error

try:
    import Xlib.display
    import Xlib.protocol.event
    from Xlib import X
except ImportError as error:  # pragma: no cover - set-up fault
    raise ImportError("desktop.py needs python3-xlib: %s" % error) from error

WX_ROLES = {
    "wxStaticText": "label",
    "wxButton": "push button",
    "wxCheckBox": "check box",
    "wxRadioButton": "radio button",
    "wxTextCtrl": "text",
    "wxChoice": "combo box",
    "wxGauge": "progress bar",
    "wxStaticBox": "panel",  # named by its label, which is also a label
    "wxDialog": "frame",
    "wxMessageBox": "alert",
}

# Set for every program started on a Desktop.  GTK 3 loads its AT-SPI
# bridge unless NO_AT_BRIDGE=1, which some images set, hence the explicit 0;
# the rest ask other toolkits (and GTK 4) for the same.
A11Y_ENV = {
    "NO_AT_BRIDGE": "0",
    "GTK_A11Y": "atspi",
    "GNOME_ACCESSIBILITY": "1",
    "ACCESSIBILITY_ENABLED": "1",
    "QT_ACCESSIBILITY": "1",
    # An inherited Wayland session would take the program off this display.
    "GDK_BACKEND": "x11",
    # No dconf here: keep GSettings from warning about it on every start.
    "GSETTINGS_BACKEND": "memory",
}

_INHERITED_OUT = ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "XAUTHORITY",
                  "DBUS_SESSION_BUS_PID", "SESSION_MANAGER")


class Rect(NamedTuple):
    """A widget's extents in screen pixels."""
    x: int
    y: int
    width: int
    height: int

    @property
    def center(self):
        return (self.x + self.width // 2, self.y + self.height // 2)


def pump():
    """Deliver pending AT-SPI events (windows and apps coming and going)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_until(predicate, timeout=20.0, interval=0.05, message=None):
    """Poll predicate() until it returns something true, and return that.

    A predicate that raises GLib.Error or LookupError counts as not yet (the
    accessibility tree changes under it while a window is built); other
    errors propagate.  After `timeout` seconds TimeoutError names `message`
    and the last such error.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump()
        try:
            value = predicate()
            if value:
                return value
        except (GLib.Error, LookupError) as error:
            last_error = error
        if time.monotonic() >= deadline:
            detail = message or getattr(predicate, "__name__", "condition")
            if last_error is not None:
                detail += " (last error: %r)" % last_error
            raise TimeoutError("not within %gs: %s" % (timeout, detail))
        time.sleep(interval)


class ProgramExited(RuntimeError):
    """The program ended while a test was still waiting for it."""


def _matches(want, value):
    if want is None:
        return True
    if isinstance(want, re.Pattern):
        return want.search(value or "") is not None
    return want == value


class Widget:
    """One accessible object of a running program.

    role, name, text, enabled, ... read the program's state as it is now.
    find() and find_all() search below this widget; click() presses the
    pointer at its centre.
    """

    def __init__(self, desktop, accessible):
        self.desktop = desktop
        self.accessible = accessible

    def __repr__(self):
        try:
            return "<%s %r>" % (self.role, self.text)
        except GLib.Error:
            return "<gone>"

    def _states(self):
        return self.accessible.get_state_set()

    def _has(self, state):
        return self._states().contains(state)

    @property
    def role(self):
        """AT-SPI role name: 'label', 'push button', 'text', 'combo box'..."""
        return self.accessible.get_role_name()

    @property
    def name(self):
        """Accessible name: a label's or button's text, a combo's item."""
        return self.accessible.get_name() or ""

    @property
    def text(self):
        """What the widget shows: an entry's contents, otherwise its name."""
        if "Text" in self.accessible.get_interfaces() and (
                self.editable or not self.name):
            return Atspi.Text.get_text(self.accessible, 0, -1)
        return self.name

    @property
    def value(self):
        """Current value of a progress bar, slider or spin box, else None.
        GTK gives a progress bar's as a fraction: a wxGauge at 40 of 100
        reads 0.4."""
        if "Value" not in self.accessible.get_interfaces():
            return None
        return Atspi.Value.get_current_value(self.accessible)

    @property
    def enabled(self):
        return self._has(Atspi.StateType.SENSITIVE)

    @property
    def showing(self):
        """Mapped on screen (its window too), not merely meant to be."""
        return self._has(Atspi.StateType.SHOWING)

    @property
    def visible(self):
        return self._has(Atspi.StateType.VISIBLE)

    @property
    def checked(self):
        return self._has(Atspi.StateType.CHECKED)

    @property
    def focused(self):
        return self._has(Atspi.StateType.FOCUSED)

    @property
    def editable(self):
        return self._has(Atspi.StateType.EDITABLE)

    @property
    def extents(self):
        box = self.accessible.get_extents(Atspi.CoordType.SCREEN)
        return Rect(box.x, box.y, box.width, box.height)

    @property
    def children(self):
        return [Widget(self.desktop, self.accessible.get_child_at_index(i))
                for i in range(self.accessible.get_child_count())]

    def descendants(self):
        """Every widget below this one, depth first in tab order."""
        for child in self.children:
            yield child
            yield from child.descendants()

    def find_all(self, role=None, name=None, text=None):
        """Widgets below this one that match now; name and text are exact
        strings or re patterns (searched)."""
        return [w for w in self.descendants()
                if _matches(role, w.role) and _matches(name, w.name)
                and _matches(text, w.text)]

    def find(self, role=None, name=None, text=None, index=0, timeout=20.0):
        """The index-th widget matching find_all(), waiting for it to appear.

        Raises LookupError with the window's tree when it does not.
        """
        def found():
            hits = self.find_all(role, name, text)
            return hits[index] if len(hits) > index else None
        try:
            return wait_until(found, timeout)
        except TimeoutError:
            raise LookupError("no %s name=%r text=%r #%d in:\n%s" % (
                role or "widget", name, text, index, self.dump())) from None

    def wait(self, predicate, timeout=20.0, message=None):
        """wait_until(predicate(self)); returns self for chaining."""
        wait_until(lambda: predicate(self), timeout, message=message or
                   "%r did not reach the state" % self)
        return self

    def toplevel(self):
        """The top-level window this widget is in."""
        node = self.accessible
        while True:
            parent = node.get_parent()
            if parent is None or parent.get_role() == Atspi.Role.APPLICATION:
                return Window(self.desktop, node)
            node = parent

    def click(self, button=1, timeout=20.0):
        """Press and release a pointer button at the widget's centre, once it
        is on screen; its window takes the keyboard, as with a click-to-focus
        window manager."""
        def on_screen():
            box = self.extents
            x, y = box.center
            return (self.showing and box.width > 0 and box.height > 0
                    and 0 <= x < self.desktop.size[0]
                    and 0 <= y < self.desktop.size[1] and box)
        box = wait_until(on_screen, timeout,
                         message="%r never showed on screen" % self)
        self.toplevel().activate(timeout)
        self.desktop.click(*box.center, button=button)
        return self

    def dump(self, depth=0):
        """The tree below this widget, one line each, for failure messages."""
        try:
            states = [s for s in ("enabled", "showing", "checked", "focused")
                      if getattr(self, s)]
            line = "%s%s %r %s %s" % ("  " * depth, self.role, self.text,
                                      tuple(self.extents), " ".join(states))
            kids = self.children
        except GLib.Error as error:
            return "%s<gone: %s>" % ("  " * depth, error.message)
        return "\n".join([line] + [k.dump(depth + 1) for k in kids])


class Window(Widget):
    """A top-level window; activate() gives it the keyboard."""

    def _x_window(self):
        box = self.extents
        pid = self.accessible.get_process_id()
        for xid, title, rect in self.desktop.x_windows(pid):
            if rect == box:
                return xid, title
        raise LookupError("no mapped X window at %r" % (box,))

    def xid(self):
        """The X window id of this window (matched by process and place)."""
        return self._x_window()[0]

    @property
    def title(self):
        """The title wx set, as the X window has it.  It can differ from the
        accessible name: a wxMessageBox is named 'Information', 'Warning'..."""
        try:
            return self._x_window()[1]
        except LookupError:
            return self.name

    @property
    def active(self):
        """GTK shows this window as the one with the keyboard (not while one
        of its popups holds a grab)."""
        return self._has(Atspi.StateType.ACTIVE)

    def activate(self, timeout=20.0):
        """Give this window the X input focus, unless it has it already.

        There is no window manager: without this, keys go to whatever window
        the pointer is over, and a new dialog would never get them.  A popup
        menu's grab leaves the X focus where it was, so this is a no-op then.
        """
        wait_until(lambda: self.showing, timeout,
                   message="window %r never showed" % self.title)
        xid = self.xid()
        if self.desktop.focused_xid() != xid:
            self.desktop.xdotool("windowfocus", xid)
            wait_until(lambda: self.desktop.focused_xid() == xid, timeout,
                       message="window %r never got the focus" % self.title)
        return self

    def close(self):
        """Ask the window to close, as a window manager's close box does: a
        WM_DELETE_WINDOW message.  A window that does not take that message
        would be killed by a window manager instead, so that raises here."""
        self.desktop.send_delete_window(self.xid())

    def key(self, *keys, delay_ms=30):
        """Desktop.key() into this window, giving it the keyboard first."""
        self.activate()
        self.desktop.key(*keys, delay_ms=delay_ms)

    def type(self, text, delay_ms=30):
        """Desktop.type() into this window, giving it the keyboard first."""
        self.activate()
        self.desktop.type(text, delay_ms=delay_ms)

    def enter(self, index, text, shows=None):
        """Clicks into the index-th text entry, selects what it holds and
        types text over it; returns once the entry shows `shows`: text, unless
        the entry is to refuse some of its characters."""
        shows = text if shows is None else shows

        def entry():
            return self.find("text", index=index)
        entry().click()
        self.key("ctrl+a")
        self.type(text)
        wait_until(lambda: entry().text == shows,
                   message="entry %d typed %r did not show %r" % (index, text, shows))


class App:
    """A program started by Desktop.launch(); stdout and stderr go to log."""

    def __init__(self, desktop, process, log_path):
        self.desktop = desktop
        self.process = process
        self.log_path = log_path

    @property
    def pid(self):
        return self.process.pid

    @property
    def log(self):
        """What the program printed so far."""
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def _check_alive(self):
        code = self.process.poll()
        if code is not None:
            raise ProgramExited("program exited with %s; it printed:\n%s"
                                % (code, self.log))

    def accessible(self):
        """This program's AT-SPI application node; None until it has one."""
        self._check_alive()
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def windows(self):
        """This program's top-level windows now (any shown or not)."""
        app = self.accessible()
        if app is None:
            return []
        return [Window(self.desktop, app.get_child_at_index(i))
                for i in range(app.get_child_count())]

    def window(self, title, timeout=20.0):
        """The top-level window whose title or accessible name equals
        `title` (or matches an re pattern), waiting until it is shown on
        screen.  Raises ProgramExited at once if the program ends meanwhile."""
        def shown():
            for win in self.windows():
                if win.showing and (_matches(title, win.title)
                                    or _matches(title, win.name)):
                    return win
            return None
        try:
            return wait_until(shown, timeout)
        except TimeoutError:
            seen = [w.title for w in self.windows()]
            raise LookupError("no window %r shown within %gs; windows: %r\n%s"
                              % (title, timeout, seen, self.log)) from None

    def wait_exit(self, timeout=20.0):
        """Wait for the program to end by itself and return its exit code."""
        return self.process.wait(timeout)

    def stacks(self, frames=12):
        """Every thread's stack as gdb shows it, for a program that does
        not end: what it waits for."""
        try:
            return subprocess.run(
                ["gdb", "-batch", "-p", str(self.pid),
                 "-ex", "thread apply all bt %d" % frames],
                capture_output=True, text=True, timeout=60).stdout
        except (OSError, subprocess.TimeoutExpired) as failure:
            return "(no stacks: %s)" % failure

    def terminate(self):
        """End the program (and whatever it started), first politely."""
        if self.process.poll() is None:
            _kill_group(self.process, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                _kill_group(self.process, signal.SIGKILL)
                self.process.wait()
        return self.process.returncode


def _die_with_parent():
    # A test run killed outright must not leave displays and programs behind.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def _kill_group(process, sig):
    try:
        os.killpg(process.pid, sig)
    except ProcessLookupError:
        pass


class Desktop:
    """A fresh Xvfb display plus its own D-Bus session, with AT-SPI on it.

    Use as a context manager; close() ends every program it launched, the
    bus and the display.  `size` is the screen in pixels.  env is what the
    programs get; this process takes its DISPLAY, DBUS_SESSION_BUS_ADDRESS
    and XDG_RUNTIME_DIR too, to read their windows.  There is no window
    manager: windows have no frames, and Window.activate() does what one
    would do for the keyboard, Window.close() what its close box does.
    """

    _open = None

    def __init__(self, size=(1280, 1024)):
        if Desktop._open is not None:
            raise RuntimeError("one Desktop per process: AT-SPI keeps its "
                               "first bus connection")
        self.size = size
        self.dir = tempfile.mkdtemp(prefix="desktop-")
        self._processes = []
        self.apps = []
        self.env = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        Desktop._open = self

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, start_new_session=True,
                                   preexec_fn=_die_with_parent,
                                   stdin=subprocess.DEVNULL, **kwargs)
        self._processes.append(process)
        return process

    def _start(self):
        number = self._start_display()
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k not in _INHERITED_OUT}
        env.update(DISPLAY=":" + number, XDG_RUNTIME_DIR=runtime)
        env.setdefault("LANG", "C.UTF-8")
        with open(os.path.join(self.dir, "dbus.log"), "wb") as log:
            bus = self._spawn(["dbus-daemon", "--session", "--nofork",
                               "--print-address=1"], env=env,
                              stdout=subprocess.PIPE, stderr=log)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not address:
            raise RuntimeError("dbus-daemon did not start:\n"
                               + self._read("dbus.log"))
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        env.update(A11Y_ENV)
        self.env = env

        # This process reads the tree, so it joins the same display and bus
        # before AT-SPI first connects.
        for key in _INHERITED_OUT:
            os.environ.pop(key, None)
        os.environ.update(DISPLAY=env["DISPLAY"], XDG_RUNTIME_DIR=runtime,
                          DBUS_SESSION_BUS_ADDRESS=address)
        Atspi.init()

    def _start_display(self):
        # -displayfd: the server picks a free display and says which once it
        # listens.  -noreset: by default it resets whenever its last client
        # leaves (an xdotool call, say) and turns away whoever connects then.
        read_fd, write_fd = os.pipe()
        with open(os.path.join(self.dir, "xvfb.log"), "wb") as log:
            self._spawn(["Xvfb", "-displayfd", str(write_fd), "-noreset",
                         "-nolisten", "tcp", "-screen", "0",
                         "%dx%dx24" % self.size],
                        pass_fds=(write_fd,), stdout=log, stderr=log)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start:\n"
                               + self._read("xvfb.log"))
        return number

    def _read(self, name):
        with open(os.path.join(self.dir, name), errors="replace") as f:
            return f.read()

    @property
    def display(self):
        return self.env["DISPLAY"]

    def launch(self, argv, env=None, cwd=None):
        """Start a program on this display; env entries are added to ours.

        Its windows are found by process id, so argv[0] must be the program
        itself (a wrapper script should exec it).
        """
        log_path = os.path.join(self.dir, "app-%d.log" % len(self.apps))
        with open(log_path, "wb") as log:
            process = self._spawn(list(argv), env={**self.env, **(env or {})},
                                  cwd=cwd, stdout=log,
                                  stderr=subprocess.STDOUT)
        app = App(self, process, log_path)
        self.apps.append(app)
        return app

    def xdotool(self, *args):
        """Run xdotool on this display; returns what it printed."""
        done = subprocess.run(["xdotool", *map(str, args)], env=self.env,
                              capture_output=True, text=True, timeout=30)
        if done.returncode != 0 and done.stderr:
            raise RuntimeError("xdotool %s: %s" % (" ".join(map(str, args)),
                                                   done.stderr.strip()))
        return done.stdout

    def x_windows(self, pid=None):
        """Mapped X windows, of one process if pid: (xid, title, Rect) each."""
        found = []
        which = ["--pid", pid] if pid else ["--name", ""]
        for xid in self.xdotool("search", "--onlyvisible", *which).split():
            try:
                title = self.xdotool("getwindowname", xid).rstrip("\n")
                shell = self.xdotool("getwindowgeometry", "--shell", xid)
            except RuntimeError:  # unmapped meanwhile
                continue
            geometry = dict(line.split("=", 1) for line in shell.split())
            found.append((xid, title, Rect(*(int(geometry[k]) for k in
                                             ("X", "Y", "WIDTH", "HEIGHT")))))
        return found

    def mapped(self, name):
        """X ids of the mapped windows whose names match name (a regular expression)."""
        return set(self.xdotool("search", "--onlyvisible", "--name", name).split())

    def seconds_until_mapped(self, name, since, before, timeout=10.0):
        """Seconds from since (a time.monotonic()) until a window named so, none of the ids in
        before, is mapped; looked for every 10 ms, so late by that and one xdotool run."""
        wait_until(lambda: self.mapped(name) - before, timeout=timeout, interval=0.01,
                   message="no new window %r" % name)
        return time.monotonic() - since

    def focused_xid(self):
        """X id of the window with the input focus, or None (no window: the
        focus then follows the pointer)."""
        try:
            return self.xdotool("getwindowfocus").strip() or None
        except RuntimeError:
            return None

    def key(self, *keys, delay_ms=30):
        """Press keys in turn into the window with the X focus (see
        Window.key): 'Tab', 'Return', 'Escape', 'space', 'ctrl+a',
        'shift+Tab' (X keysym names, '+' for chords)."""
        self.xdotool("key", "--delay", delay_ms, *keys)

    def type(self, text, delay_ms=30):
        """Type text, any Unicode (Japanese too), into the focused widget."""
        self.xdotool("type", "--delay", delay_ms, "--", text)

    def send_delete_window(self, xid):
        """Send the window manager's close request to X window xid."""
        display = Xlib.display.Display(self.display)
        try:
            window = display.create_resource_object("window", int(xid))
            delete = display.intern_atom("WM_DELETE_WINDOW")
            if delete not in (window.get_wm_protocols() or []):
                raise RuntimeError("window %s does not take WM_DELETE_WINDOW"
                                   % xid)
            message = Xlib.protocol.event.ClientMessage(
                window=window, client_type=display.intern_atom("WM_PROTOCOLS"),
                data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(message, event_mask=X.NoEventMask)
            # A round trip before hanging up: the server drops what it has
            # not yet read from a client that has gone, this request too.
            display.sync()
        finally:
            display.close()

    def move(self, x, y):
        """Move the pointer to screen position (x, y)."""
        self.xdotool("mousemove", x, y)

    def click(self, x, y, button=1):
        """Move the pointer to screen position (x, y) and click there."""
        # No --sync: it stalls when the pointer is already there, and
        # the server delivers the motion before the press anyway.
        self.xdotool("mousemove", x, y, "click", button)

    def screenshot(self, path, widget=None):
        """Write the screen, or only `widget`'s extents, to a PNG file at
        path; returns path."""
        argv = ["import", "-display", self.display, "-window", "root"]
        if widget is not None:
            box = widget.extents
            argv += ["-crop", "%dx%d+%d+%d" % (box.width, box.height,
                                               box.x, box.y), "+repage"]
        subprocess.run(argv + ["png:" + str(path)], check=True, env=self.env,
                       capture_output=True, timeout=60)
        return path

    def close(self):
        """End the programs, the bus and the display; drop the scratch dir."""
        for app in self.apps:
            app.terminate()
        for process in reversed(self._processes):
            if process.poll() is None:
                _kill_group(process, signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    _kill_group(process, signal.SIGKILL)
                    process.wait()
        self._processes.clear()
        shutil.rmtree(self.dir, ignore_errors=True)
