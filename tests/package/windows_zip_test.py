#!/usr/bin/python3
"""The Windows zip as a user gets it: its name and files, README.txt and README-ja.txt, its
Japanese, as Notepad shows them right, both programs stripped, importing only system DLLs and
carrying the project's version in their version blocks, and tickwell-cli.exe telling that version
under Wine."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata
import unittest
import zipfile

ARGS = argparse.Namespace()
PROGRAMS = ["Tickwell.exe", "tickwell-cli.exe"]
# Each README with words of its own language.
READMES = {"README.txt": ("Starting Tickwell", "Exit status"),
           "README-ja.txt": ("Tickwell の起動", "終了ステータス")}


def columns(line):
    """The columns a line takes in Notepad: two for each wide (CJK) character."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def fixed_version(image):
    """The file version of the version block's fixed part (VS_FIXEDFILEINFO)."""
    at = image.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    most, least = struct.unpack_from("<II", image, at + 8)
    return "%d.%d.%d.%d" % (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def string_value(image, key):
    """A text of the version block's string table: the key, its padding to 32 bits, the value."""
    name = (key + "\0").encode("utf-16-le")
    at = image.find(name)
    if at < 0:
        return None
    at += len(name)
    at += (4 - at % 4) % 4
    end = at
    while image[end:end + 2] != b"\0\0":
        end += 2
    return image[at:end].decode("utf-16-le")


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.name = "Tickwell-%s-windows-x64" % ARGS.version
        cls.zip = os.path.join(ARGS.dir, cls.name + ".zip")
        cls.scratch = tempfile.TemporaryDirectory()
        with zipfile.ZipFile(cls.zip) as archive:
            cls.entries = sorted(archive.namelist())
            archive.extractall(cls.scratch.name)
        cls.folder = os.path.join(cls.scratch.name, cls.name)
        print("%s: %d bytes" % (os.path.basename(cls.zip), os.path.getsize(cls.zip)))

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_files(self):
        self.assertEqual(self.entries, sorted("%s/%s" % (self.name, f)
                                              for f in PROGRAMS + list(READMES)))

    def test_readmes_for_notepad(self):
        for name, own_words in READMES.items():
            with self.subTest(readme=name):
                with open(self.path(name), "rb") as readme:
                    data = readme.read()
                self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "no byte order mark")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line end without CR")
                text = data[3:].decode("utf-8")
                self.assertIn("Tickwell %s" % ARGS.version, text)
                self.assertEqual(re.findall("@[A-Z_]+@", text), [], "left unconfigured")
                words = own_words + ("USB接続", "LAN接続", "10003", "COM", "README.txt",
                                     "README-ja.txt", "tickwell-cli --help",
                                     "msiexec /i Tickwell-%s-x64.msi /qn" % ARGS.version)
                self.assertEqual([w for w in words if w not in text], [], "missing")
                wide = [line for line in text.split("\r\n") if columns(line) > 80]
                self.assertEqual(wide, [], "lines wider than Notepad's 80 columns")

    def test_programs_stripped_with_system_imports(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                path = self.path(program)
                print("%s: %d bytes" % (program, os.path.getsize(path)))
                sections = subprocess.run([ARGS.objdump, "-h", path], capture_output=True,
                                          text=True, check=True).stdout
                self.assertNotIn(".debug_", sections)
                imports = subprocess.run([ARGS.imports_test, ARGS.objdump, path],
                                         capture_output=True, text=True)
                self.assertEqual(imports.returncode, 0, imports.stdout + imports.stderr)

    def test_version_blocks(self):
        numbers = ARGS.version.split(".")
        for program in PROGRAMS:
            with self.subTest(program=program):
                with open(self.path(program), "rb") as exe:
                    image = exe.read()
                self.assertEqual(fixed_version(image), ARGS.version)
                self.assertEqual(string_value(image, "FileVersion"), ", ".join(numbers))
                self.assertEqual(string_value(image, "ProductVersion"), ", ".join(numbers))
                self.assertEqual(string_value(image, "OriginalFilename"), program)

    def test_cli_version_under_wine(self):
        result = subprocess.run(ARGS.run + [self.path("tickwell-cli.exe"), "--version"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout.replace("\r\n", "\n")),
                         (0, "tickwell-cli %s\n" % ARGS.version), result.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="where make package-windows put the zip")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--imports-test", required=True)
    parser.add_argument("--run", nargs="+", required=True,
                        help="the command that runs a Windows program, before its path")
    ARGS, rest = parser.parse_known_args(namespace=ARGS)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
