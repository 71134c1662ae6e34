#!/usr/bin/python3
"""The Debian package as a user gets it: its name, fields and files pass their validators, and
the programs, man pages and completion extracted from it work on their own, the dialog under
Xvfb until its window maps with the package's version in its label."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from desktop import Desktop  # noqa: E402

ARGS = argparse.Namespace()
PROGRAMS = ["tickwell", "tickwell-cli", "tickwell-sim"]
# Each Japanese page, with a text of an option as the program's Japanese --help words it.
JAPANESE_PAGES = {
    "tickwell": "シリアルデバイス DEVICE も \"USB接続\" の候補に加えます",
    "tickwell-cli": "リンクを開くたびの様子と送受信したすべてのフレームを",
    "tickwell-sim": "各応答の前に KIND を送ります",
}
APP_ID = "example.tickwell.Tickwell"


def run(*argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, encoding="utf-8", **kwargs)


def label_text(version):
    """The dialog's version label: the numbers after the point with no separator between them,
    the revision only when it is not 0."""
    major, minor, build, revision = (int(n) for n in version.split("."))
    return "Version %d.%d%d" % (major, minor, build) + ("%d" % revision if revision else "")


def help_options(text, heading="Options"):
    """Every option that a CLI11 --help lists in its Options section, as -x and --name."""
    section = text.split("\n%s:\n" % heading, 1)[1].split("\n\n", 1)[0]
    options = set()
    for line in section.splitlines():
        if line.startswith("  -"):
            options.update(line.split()[0].split(","))
    return options


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = os.path.join(ARGS.dir, "tickwell_%s_amd64.deb" % ARGS.version)
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = cls.scratch.name
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)
        print("%s: %d bytes" % (os.path.basename(cls.deb), os.path.getsize(cls.deb)))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def installed(self, *path):
        return os.path.join(self.root, "usr", *path)

    def test_fields_and_computed_dependencies(self):
        fields = run("dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture", "Depends",
                     "Description").stdout
        self.assertIn("Package: tickwell\n", fields)
        self.assertIn("Version: %s\n" % ARGS.version, fields)
        self.assertIn("Architecture: amd64\n", fields)
        # Computed from the programs' shared libraries: the dialog's toolkit and udev among them.
        depends = re.search(r"^Depends: (.*)$", fields, re.M).group(1)
        for library in ("libc6 ", "libstdc++6 ", "libudev1 ", "libwxgtk3.2-1 "):
            self.assertIn(library, depends)
        self.assertIn("dialout", fields)

    def test_validators(self):
        lintian = run("lintian", "--fail-on", "error,warning", self.deb)
        print(lintian.stdout, end="")
        self.assertEqual(lintian.returncode, 0, lintian.stdout + lintian.stderr)
        desktop = self.installed("share", "applications", APP_ID + ".desktop")
        result = run("desktop-file-validate", desktop)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)
        metainfo = self.installed("share", "metainfo", APP_ID + ".metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo, encoding="utf-8") as xml:
            self.assertIn('<release version="%s"' % ARGS.version, xml.read())

    def test_desktop_entry_names_an_installed_program_and_icons(self):
        with open(self.installed("share", "applications", APP_ID + ".desktop")) as entry:
            keys = dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)
        self.assertTrue(os.access(self.installed("bin", keys["Exec"]), os.X_OK))
        for size in (16, 32):
            path = self.installed("share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                  keys["Icon"] + ".png")
            with open(path, "rb") as png:
                header = png.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n", path)
            self.assertEqual(struct.unpack(">II", header[16:24]), (size, size), path)

    def test_programs_and_their_man_pages(self):
        self.assertEqual(sorted(os.listdir(self.installed("bin"))), PROGRAMS)
        self.assertEqual(sorted(os.listdir(self.installed("share", "man", "man1"))),
                         sorted(p + ".1.gz" for p in PROGRAMS))
        environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")
        for program in PROGRAMS:
            with self.subTest(program=program):
                binary = self.installed("bin", program)
                version = run(binary, "--version")
                self.assertEqual((version.returncode, version.stdout),
                                 (0, "%s %s\n" % (program, ARGS.version)))
                usage = run(binary, "--help")
                self.assertEqual(usage.returncode, 0, usage.stderr)
                page = run("man", "--warnings", "-l",
                           self.installed("share", "man", "man1", program + ".1.gz"),
                           env=environment)
                self.assertEqual((page.returncode, page.stderr), (0, ""))
                text = page.stdout
                self.assertRegex(text, r"NAME\n +%s - \S" % re.escape(program))
                self.assertIn("%s %s" % (program, ARGS.version), text.splitlines()[-1])
                for section in ("OPTIONS", "FILES", "EXAMPLES", "SEE ALSO"):
                    self.assertRegex(text, r"\n%s\n" % section)
                rendered = set(re.findall(r"(?<![\w-])--?[A-Za-z][\w-]*", text))
                options = help_options(usage.stdout)
                self.assertGreater(len(options), 2)
                self.assertEqual(options - rendered, set())
        self.assertIn("--listen", run(self.installed("bin", "tickwell-sim"), "--help").stdout)

    def test_japanese_man_pages(self):
        """Each Japanese page as man -L ja shows it, from the program's Japanese --help: without a
        warning at a terminal's width, under help2man's Japanese headings."""
        manpath = self.installed("share", "man")
        self.assertEqual(sorted(os.listdir(os.path.join(manpath, "ja", "man1"))),
                         sorted(p + ".1.gz" for p in JAPANESE_PAGES))
        environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPATH=manpath)
        for program, option_text in JAPANESE_PAGES.items():
            with self.subTest(program=program):
                # man-db takes groff's Japanese rules from the folder, ja, also for man -l.
                alone = run("man", "--warnings", "-l",
                            os.path.join(manpath, "ja", "man1", program + ".1.gz"),
                            env=environment)
                page = run("man", "--warnings", "-L", "ja", program, env=environment)
                self.assertEqual((alone.returncode, alone.stderr), (0, ""))
                self.assertEqual((page.returncode, page.stderr), (0, ""))
                text = page.stdout
                self.assertRegex(text, r"名前\n +%s - \S" % re.escape(program))
                for heading in ("書式", "説明", "オプション", "シリアルポート" if program == "tickwell"
                                else "ファイル", "例", "関連項目"):
                    self.assertRegex(text, r"\n%s\n" % heading)
                self.assertIn(option_text, text)
                usage = run(self.installed("bin", program), "--help",
                            env=dict(os.environ, LC_ALL="ja_JP.UTF-8"))
                options = help_options(usage.stdout, "オプション")
                self.assertGreater(len(options), 2)
                rendered = set(re.findall(r"(?<![\w-])--?[A-Za-z][\w-]*", text))
                self.assertEqual(options - rendered, set())

    def test_serial_ports_note(self):
        for program in ("tickwell", "tickwell-cli"):
            page = run("man", "-l", self.installed("share", "man", "man1", program + ".1.gz"),
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
            self.assertIn("dialout", page.stdout, program)

    def test_completion_loads(self):
        script = self.installed("share", "bash-completion", "completions", "tickwell-cli")
        result = run("bash", "--norc", "-c", 'source "$1" && complete -p tickwell-cli', "-",
                     script)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("tickwell-cli", result.stdout)

    def test_installed_dialog_maps_its_window(self):
        with Desktop() as desk:
            app = desk.launch([self.installed("bin", "tickwell")])
            try:
                window = app.window("Tickwell")
                self.assertTrue(desk.x_windows(app.pid))
                window.find("label", text=label_text(ARGS.version))
            finally:
                app.terminate()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="where make package put the .deb")
    parser.add_argument("--version", required=True, help="the project's version")
    ARGS, rest = parser.parse_known_args(namespace=ARGS)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
