#!/usr/bin/python3
"""Tickwell keeps nothing between runs: a whole session of the real program, traced with strace
under a fresh home, writes no file of its own and looks for no settings store."""

import argparse
import codecs
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import App, Desktop, wait_until  # noqa: E402

PROGRAMS = argparse.Namespace()

# Text entries in tab order.
NODE, ADDRESS, PORT = 0, 1, 2

# The per-user places of a session, each in the fresh directory. HOME also stands for the
# legacy dot files that wxFileConfig and older toolkits use.
USER_DIRS = {
    "HOME": "home",
    "XDG_CONFIG_HOME": "config",
    "XDG_CACHE_HOME": "cache",
    "XDG_DATA_HOME": "data",
    "XDG_STATE_HOME": "state",
}

# What a session may write, and nothing else:
# - devices (/dev: the serial port of a USB session, /dev/null), which are no files;
# - fontconfig's cache under XDG_CACHE_HOME, which the toolkit's font set-up writes when the
#   system cache does not cover a font directory, and rebuilds whenever it is missing;
# - in the session's runtime directory, the socket of GTK's accessibility bridge, which the test
#   desktop turns on to read the window, and which the bridge removes again at exit;
# - in a ThreadSanitizer build, the scratch file that its runtime makes in /tmp at start and
#   removes at once.
# The rest of the fresh directory must stay as it was made: empty.
WRITABLE_DEVICES = "/dev/"
TOOLKIT_CACHES = (os.path.join("cache", "fontconfig"),)
ACCESSIBILITY_SOCKET = re.compile(r"^at-spi2-socket-\d+$")
SANITIZER_SCRATCH = {"thread": re.compile(r"^/tmp/tsan\.rodata\.\d+$")}

# Where a settings store would be: wxFileConfig takes ~/.tickwell or, with the XDG layout,
# ~/.config/tickwell[.conf], and /etc/tickwell.conf for every user; other libraries use
# XDG_DATA_HOME and XDG_STATE_HOME. A lookup there of any name that begins with the program's
# own, found or not, is a read of a settings store.
SETTINGS_NAME = re.compile(r"^\.?tickwell", re.IGNORECASE)
SYSTEM_SETTINGS_ROOTS = ("/etc",)

# Calls that change the file system, and the open flags that write.
MODIFYING_CALLS = {
    "creat", "mkdir", "mkdirat", "rename", "renameat", "renameat2", "link", "linkat",
    "symlink", "symlinkat", "unlink", "unlinkat", "rmdir", "truncate", "chmod", "fchmodat",
    "chown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat", "mknod",
    "mknodat", "setxattr", "lsetxattr", "removexattr", "lremovexattr",
}
OPEN_CALLS = {"open", "openat", "openat2"}
WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")

# One strace line (-ff: one thread per file, so no call is split): name(args) = result.
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")
# A string argument, with the directory of the descriptor before it when there is one (-y).
PATH_ARGUMENT = re.compile(r'(?:(?:AT_FDCWD|-?\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)"')


class Call:
    """One traced file-system call of the program."""

    def __init__(self, name, args, result, paths):
        self.name = name
        self.args = args
        self.succeeded = result != "?" and int(result) >= 0
        self.paths = paths

    def __repr__(self):
        return "%s(%s)" % (self.name, self.args)

    @property
    def writes(self):
        if self.name in MODIFYING_CALLS:
            return True
        return self.name in OPEN_CALLS and WRITE_FLAGS.search(self.args) is not None


def read_trace(prefix, cwd):
    """Every call in the strace -ff files that start with prefix."""
    calls = []
    for path in sorted(glob.glob(prefix + ".*")):
        with open(path, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                match = CALL.match(line)
                if not match:
                    continue  # signals, exits
                name, args, result = match.groups()
                paths = []
                for directory, text in PATH_ARGUMENT.findall(args):
                    text = codecs.escape_decode(text.encode())[0].decode("utf-8", "replace")
                    paths.append(os.path.normpath(os.path.join(directory or cwd, text)))
                calls.append(Call(name, args, result, paths))
    return calls


def within(path, root):
    return path == root or path.startswith(root + os.sep)


def first_child(pid):
    """The first child process of pid, or None while it has none."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as children:
            found = children.read().split()
    except FileNotFoundError:
        return None
    return int(found[0]) if found else None


class TracedApp(App):
    """The program started by strace: its windows belong to strace's child."""

    def __init__(self, app):
        super().__init__(app.desktop, app.process, app.log_path)
        self._traced = wait_until(lambda: first_child(app.process.pid),
                                  message="strace did not start the program")

    @property
    def pid(self):
        return self._traced


class Gateway:
    """tickwell-sim on a free port, its log in a file."""

    def __init__(self, log_path):
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen(
                [PROGRAMS.sim, "--listen", "127.0.0.1:0"], stdout=log, stderr=subprocess.STDOUT)
        first = wait_until(lambda: self._lines()[:1], message="tickwell-sim did not start")[0]
        if not first.startswith("listening on 127.0.0.1:"):
            raise RuntimeError("tickwell-sim said: %r" % first)
        self.port = first.rsplit(":", 1)[1]

    def _lines(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return [line.rstrip("\n") for line in log if line.endswith("\n")]

    def wait_received(self, frame, times):
        wait_until(lambda: self._lines().count("rx " + frame) >= times,
                   message="the gateway did not receive %r %d times" % (frame, times))

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class KeepsNothing(unittest.TestCase):

    def setUp(self):
        self.fresh = tempfile.mkdtemp(prefix="tickwell-files-")
        self.addCleanup(shutil.rmtree, self.fresh, ignore_errors=True)
        self.env = {name: os.path.join(self.fresh, sub) for name, sub in USER_DIRS.items()}
        self.cwd = os.path.join(self.fresh, "cwd")
        for made in (self.env["HOME"], self.cwd):
            os.mkdir(made)
        self.trace = os.path.join(tempfile.mkdtemp(prefix="tickwell-trace-"), "trace")
        self.addCleanup(shutil.rmtree, os.path.dirname(self.trace), ignore_errors=True)

    def run_session(self):
        """Connect over the LAN, read the settings, disconnect, Escape."""
        gateway = Gateway(os.path.join(os.path.dirname(self.trace), "gateway.log"))
        self.addCleanup(gateway.close)
        with Desktop() as desktop:
            self.runtime = desktop.env["XDG_RUNTIME_DIR"]
            app = TracedApp(desktop.launch(
                [PROGRAMS.strace, "-ff", "-qq", "-y", "-e", "trace=%file", "-o", self.trace,
                 PROGRAMS.tickwell], env=self.env, cwd=self.cwd))
            window = app.window("Tickwell")
            for index, text in ((ADDRESS, "127.0.0.1"), (PORT, gateway.port), (NODE, "1")):
                window.enter(index, text)
            window.find("push button", "接続").click()
            window.find("label", text="KX-101     ID : 3")
            receive = window.find("push button", "設定受信")
            wait_until(lambda: receive.enabled)
            receive.click()
            gateway.wait_received("01OI$", 2)  # the connect sequence read it first
            disconnect = window.find("push button", "切断")
            wait_until(lambda: disconnect.enabled and receive.enabled)
            disconnect.click()
            window.find("push button", "接続")
            window.key("Escape")
            self.assertEqual(app.wait_exit(30), 0, app.log)

    def allowed_write(self, path):
        if path.startswith(WRITABLE_DEVICES):
            return True
        scratch = SANITIZER_SCRATCH.get(PROGRAMS.sanitizer)
        if scratch is not None and scratch.match(path):
            return True
        if os.path.dirname(path) == self.runtime:
            return ACCESSIBILITY_SOCKET.match(os.path.basename(path)) is not None
        return self.toolkit_cache(path)

    def toolkit_cache(self, path):
        """In a toolkit cache, or a directory on the way to one."""
        for cache in TOOLKIT_CACHES:
            cache = os.path.join(self.fresh, cache)
            if within(path, cache) or cache.startswith(path + os.sep):
                return True
        return False

    def settings_lookup(self, path):
        # A relative settings file would sit in the working directory.
        roots = [*self.env.values(), self.cwd, *SYSTEM_SETTINGS_ROOTS]
        for root in roots:
            if within(path, root):
                return any(SETTINGS_NAME.match(part)
                           for part in os.path.relpath(path, root).split(os.sep))
        return False

    def left_behind(self):
        """What the fresh directory holds beyond what the test made and the toolkit caches."""
        made = {self.env["HOME"], self.cwd}
        found = []
        for directory, subdirs, files in os.walk(self.fresh):
            for name in subdirs + files:
                path = os.path.join(directory, name)
                if path not in made and not self.toolkit_cache(path):
                    found.append(path)
        return found

    def test_a_whole_session_writes_nothing_of_its_own_and_reads_no_settings(self):
        self.run_session()
        calls = read_trace(self.trace, self.cwd)
        # The trace is read right: the toolkit looked for its own files in the fresh home.
        self.assertTrue(any(p.startswith(self.env["HOME"] + os.sep)
                            for call in calls for p in call.paths),
                        "no look-up under the fresh home in %d traced calls" % len(calls))

        with self.subTest("files written or changed"):
            self.assertEqual([call for call in calls if call.succeeded and call.writes
                              and not all(self.allowed_write(p) for p in call.paths)], [])
        with self.subTest("settings looked for"):
            self.assertEqual(
                sorted({p for call in calls for p in call.paths if self.settings_lookup(p)}), [])
        with self.subTest("left in the fresh home"):
            self.assertEqual(self.left_behind(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tickwell", required=True, type=os.path.abspath)
    parser.add_argument("--sim", required=True, type=os.path.abspath)
    parser.add_argument("--strace", default="strace")
    parser.add_argument("--sanitizer", default="", help="the build's sanitizer, if any")
    PROGRAMS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
