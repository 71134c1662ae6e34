#!/usr/bin/python3
"""The MSI package as IT deploys it, under Wine in the build's prefix: a silent install into
Program Files\\Tickwell with a Start menu shortcut that starts Tickwell.exe and an uninstall
entry with the version and the icon; a package of a newer version (the same one made again by
CPack with a higher version) replacing it in place, an older one refused, and the removal
leaving nothing behind. Its tables are read with msiinfo and its files with msiextract, for what
Wine does not show: the per-machine Start menu, the versions Windows Installer compares files
by, the product code of each version."""

import argparse
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
from desktop import Desktop, wait_until  # noqa: E402

ARGS = argparse.Namespace()
FILES = ["README.txt", "README-ja.txt", "Tickwell.exe", "tickwell-cli.exe"]
PROGRAM_FOLDER = r"C:\Program Files\Tickwell"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# Where Windows Installer keeps what it published of each per-machine product.
PRODUCTS = r"HKLM\Software\Classes\Installer\Products"
# "    NAME    TYPE    VALUE", the value maybe empty.
REGISTRY_VALUE = re.compile(r"^ {4}(.+?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$")


def wine_environment():
    """Quiet, without the Mono and Gecko installers and without winemenubuilder, which would
    put every shortcut made into this machine's own menus as well."""
    return {"WINEPREFIX": ARGS.prefix, "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


def newer(version):
    """The version with its third number raised: Windows Installer compares only the first three."""
    numbers = version.split(".")
    numbers[2] = str(int(numbers[2]) + 1)
    return ".".join(numbers)


def table(msi, name):
    """The rows of one of the package's tables, each a {column: value}."""
    lines = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def properties(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}


def stream(msi, name):
    return subprocess.run(["msiinfo", "extract", msi, name], capture_output=True,
                          check=True).stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def windows_path(unix_path):
    """A file outside the prefix, as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class WindowsMsi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.msi = os.path.join(ARGS.dir, "Tickwell-%s-x64.msi" % ARGS.version)
        cls.newer_version = newer(ARGS.version)
        cls.newer_msi = cls.make(cls.newer_version, "newer")
        cls.rebuilt_msi = cls.make(ARGS.version, "rebuilt")
        # The zip made with each MSI, whose programs were stripped in the same run.
        cls.zip_files = {version: cls.unpack_zip(os.path.dirname(msi)) for version, msi in
                         ((ARGS.version, cls.msi), (cls.newer_version, cls.newer_msi))}
        cls.codes = {version: properties(msi)["ProductCode"] for version, msi in
                     ((ARGS.version, cls.msi), (cls.newer_version, cls.newer_msi))}
        print("%s: %d bytes" % (os.path.basename(cls.msi), os.path.getsize(cls.msi)))

    @classmethod
    def make(cls, version, folder):
        """The packages of CPack's configuration with another version, made in a folder of the
        scratch; the MSI's path."""
        out = os.path.join(cls.scratch.name, folder)
        subprocess.run([ARGS.cpack, "--config", ARGS.config, "-B", out,
                        "-D", "CPACK_PACKAGE_VERSION=" + version],
                       check=True, capture_output=True, timeout=120)
        return os.path.join(out, "Tickwell-%s-x64.msi" % version)

    @classmethod
    def unpack_zip(cls, folder):
        """The folder of the zip that CPack made in folder, unpacked; the zip keeps the
        project's version in its name."""
        name = "Tickwell-%s-windows-x64" % ARGS.version
        out = os.path.join(cls.scratch.name, "zip-of-" + os.path.basename(folder))
        with zipfile.ZipFile(os.path.join(folder, name + ".zip")) as archive:
            archive.extractall(out)
        return os.path.join(out, name)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def wine(self, *argv):
        """A Windows program in the build's prefix, on its desktop, which has no display."""
        environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        environment.update(wine_environment())
        # Into files: the prefix's services, which a program may start, hold its standard
        # outputs until they end, and a pipe's reader would wait for them.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run([ARGS.wine, *argv], env=environment, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=err, timeout=120).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(argv, status, out.read().decode(errors="replace"),
                                               err.read().decode(errors="replace"))

    def msiexec(self, *argv):
        """msiexec's exit status and its log."""
        log = os.path.join(self.scratch.name, "msiexec.log")
        if os.path.exists(log):
            os.remove(log)
        done = self.wine("msiexec", *argv, "/qn", "/l*v", windows_path(log))
        text = read(log).decode(errors="replace") if os.path.exists(log) else ""
        return done.returncode, "msiexec %s: %s\n%s" % (" ".join(argv), done.stderr, text)

    def unix_path(self, path):
        """A path of the prefix's drive C:."""
        self.assertTrue(path.upper().startswith("C:\\"), path)
        return os.path.join(ARGS.prefix, "drive_c", *path[3:].split("\\"))

    def registry(self, key):
        """Every key below key, each {name: value}; nothing when key is missing."""
        done = self.wine("reg", "query", key, "/s")
        keys, values = {}, None
        for line in done.stdout.splitlines() if done.returncode == 0 else []:
            if line.startswith("HKEY_"):
                values = keys.setdefault(line.rsplit("\\", 1)[1], {})
            elif values is not None and REGISTRY_VALUE.match(line):
                name, kind, value = REGISTRY_VALUE.match(line).groups()
                values[name] = value or ""
        return keys

    def uninstall_entries(self):
        """The uninstall entries of Tickwell, by their key (the product code)."""
        return {key: values for key, values in self.registry(UNINSTALL).items()
                if values.get("DisplayName") == "Tickwell"}

    def shortcuts(self):
        """Tickwell.lnk in the Start menu of all users or of any user (Wine puts a per-machine
        product's shortcuts into the installing user's)."""
        drive = os.path.join(ARGS.prefix, "drive_c")
        menus = [os.path.join(drive, "ProgramData")] + glob.glob(
            os.path.join(drive, "users", "*", "AppData", "Roaming"))
        return [path for menu in menus for path in glob.glob(os.path.join(
            glob.escape(menu), "Microsoft", "Windows", "Start Menu", "Programs", "Tickwell.lnk"))]

    def assert_installed(self, version):
        """One Tickwell installed, of this version: the zip's files in Program Files, one
        shortcut, one uninstall entry under the version's product code with its version and the
        package's icon."""
        folder = self.unix_path(PROGRAM_FOLDER)
        self.assertEqual(sorted(os.listdir(folder)), sorted(FILES))
        for name in FILES:
            self.assertEqual(read(os.path.join(folder, name)),
                             read(os.path.join(self.zip_files[version], name)), name)
        self.assertEqual(len(self.shortcuts()), 1, self.shortcuts())
        entries = self.uninstall_entries()
        self.assertEqual(list(entries), [self.codes[version]])
        entry = entries[self.codes[version]]
        self.assertEqual((entry["DisplayVersion"], entry["Publisher"], entry["NoModify"]),
                         (version, "Tickwell", "0x1"))
        icons = [values["ProductIcon"] for values in self.registry(PRODUCTS).values()
                 if values.get("ProductName") == "Tickwell"]
        self.assertEqual(len(icons), 1, icons)
        self.assertEqual(read(self.unix_path(icons[0])), read(ARGS.icon))

    def assert_nothing_installed(self):
        self.assertFalse(os.path.exists(self.unix_path(PROGRAM_FOLDER)))
        self.assertEqual(self.uninstall_entries(), {})
        for code in self.codes.values():
            self.assertNotIn(code, self.registry(UNINSTALL))
            # Where the uninstall entry's icon was kept.
            self.assertFalse(os.path.exists(self.unix_path("C:\\windows\\Installer\\" + code)))
        self.assertEqual(self.shortcuts(), [])
        self.assertEqual([values for values in self.registry(PRODUCTS).values()
                          if values.get("ProductName") == "Tickwell"], [])

    def start_from_shortcut(self):
        """Opens the shortcut as the Start menu does, on a Wine desktop of the test's own on a
        display of its own (the prefix's desktop has none), and checks that the program it
        started is the installed Tickwell.exe, in its folder, showing its dialog."""
        link = "C:\\" + os.path.relpath(self.shortcuts()[0], os.path.join(
            ARGS.prefix, "drive_c")).replace("/", "\\")
        desktop = Desktop(size=(800, 600))
        self.addCleanup(desktop.close)
        explorer = desktop.launch(
            [ARGS.wine, "explorer", "/desktop=tickwell-msi-test,800x600", "start", link],
            env=wine_environment())
        self.addCleanup(explorer.terminate)
        window = wait_until(lambda: desktop.mapped("^Tickwell$"), timeout=60,
                            message="no Tickwell window:\n" + explorer.log)
        pid = int(desktop.xdotool("getwindowpid", window.pop()))
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            command = f.read().split(b"\0")[0].decode()
        started_in = os.path.realpath("/proc/%d/cwd" % pid)
        os.kill(pid, signal.SIGTERM)
        wait_until(lambda: not running(pid), message="Tickwell.exe did not end")
        self.assertEqual(command, PROGRAM_FOLDER + "\\Tickwell.exe")
        self.assertEqual(started_in, os.path.realpath(self.unix_path(PROGRAM_FOLDER)))

    def test_install_start_upgrade_refuse_older_remove(self):
        # What an earlier run that failed may have left.
        for code in self.codes.values():
            self.msiexec("/x", code)
        self.assert_nothing_installed()
        self.addCleanup(self.msiexec, "/x", self.codes[self.newer_version])
        self.addCleanup(self.msiexec, "/x", self.codes[ARGS.version])

        status, log = self.msiexec("/i", windows_path(self.msi))
        self.assertEqual(status, 0, log[-3000:])
        self.assert_installed(ARGS.version)
        self.start_from_shortcut()

        status, log = self.msiexec("/i", windows_path(self.newer_msi))
        self.assertEqual(status, 0, log[-3000:])
        self.assert_installed(self.newer_version)

        # ERROR_INSTALL_FAILURE (1603, of which a Unix exit status keeps the low byte), by the
        # launch condition against a newer version.
        status, log = self.msiexec("/i", windows_path(self.msi))
        self.assertEqual(status, 1603 % 256, log[-3000:])
        self.assertIn("Property(S): WIX_DOWNGRADE_DETECTED = " + self.codes[self.newer_version],
                      log)
        self.assert_installed(self.newer_version)

        status, log = self.msiexec("/x", windows_path(self.newer_msi))
        self.assertEqual(status, 0, log[-3000:])
        self.assert_nothing_installed()

    def test_files_are_the_zips(self):
        out = os.path.join(self.scratch.name, "extracted")
        subprocess.run(["msiextract", "-C", out, self.msi], check=True, capture_output=True)
        folder = os.path.join(out, "Tickwell")
        self.assertEqual(sorted(os.listdir(out)), ["Tickwell"])
        self.assertEqual(sorted(os.listdir(folder)), sorted(FILES))
        for name in FILES:
            self.assertEqual(read(os.path.join(folder, name)),
                             read(os.path.join(self.zip_files[ARGS.version], name)), name)

    def test_tables(self):
        values = properties(self.msi)
        # Per machine: Program Files, the Start menu of all users and one uninstall entry for
        # every user of the PC.
        self.assertEqual(values["ALLUSERS"], "1")
        self.assertEqual(values["ProductVersion"], ARGS.version)
        self.assertIn("Template: x64;", subprocess.run(
            ["msiinfo", "suminfo", self.msi], capture_output=True, text=True,
            check=True).stdout)
        self.assertEqual(stream(self.msi, "Icon." + values["ARPPRODUCTICON"]), read(ARGS.icon))
        self.assertEqual([(row["Directory_"], row["Name"], row["Target"], row["WkDir"])
                          for row in table(self.msi, "Shortcut")],
                         [("ProgramMenuFolder", "Tickwell", "[#Tickwell.exe]", "INSTALLDIR")])
        # Windows Installer decides whether to replace a file on the PC by both versions; a file
        # without one in the table is unversioned to it, and never replaces a versioned one.
        self.assertEqual({row["FileName"]: (row["Version"], row["Language"])
                          for row in table(self.msi, "File")},
                         {"Tickwell.exe": (ARGS.version, "1041"),
                          "tickwell-cli.exe": (ARGS.version, "1041"), "README.txt": ("", ""),
                          "README-ja.txt": ("", "")})

    def test_one_product_code_per_version(self):
        values, newer_values = properties(self.msi), properties(self.newer_msi)
        self.assertEqual(newer_values["UpgradeCode"], values["UpgradeCode"])
        self.assertNotEqual(newer_values["ProductCode"], values["ProductCode"])
        self.assertEqual(properties(self.rebuilt_msi)["ProductCode"], values["ProductCode"])
        # The files keep their own versions in a package of another version.
        self.assertEqual(table(self.newer_msi, "File"), table(self.msi, "File"))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="where make package-windows put the packages")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--config", required=True, help="CPack's configuration of the build")
    parser.add_argument("--icon", required=True, help="the program's icon file")
    parser.add_argument("--wine", required=True)
    parser.add_argument("--prefix", required=True, help="the build's Wine prefix")
    ARGS, rest = parser.parse_known_args(namespace=ARGS)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
