"""The Windows build's tickwell-cli under Wine, against the Linux build's simulator over loopback
TCP: the frames of a read in the dialog's order, a silent node among answering ones, JSON parsed
back, a usage error that sends nothing, and the exit statuses.

Usage: windows_cli_test.py SIM EMULATOR... PROGRAM
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import session_test  # noqa: E402
from session_test import Gateway  # noqa: E402

TIMEOUT_TEXT = "通信エラー : 20003(タイムアウト)"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(command, *args):
    done = subprocess.run(command + list(args), capture_output=True, timeout=120)
    out = done.stdout.decode("utf-8", "replace").splitlines()
    return done.returncode, out, done.stderr.decode("utf-8", "replace")


def main():
    # Node 1 with five outputs, node 2 with two, and a silent node 3.
    session_test.PROGRAMS.sim = sys.argv[1]
    sim = Gateway("--node", "1,model=1,do1=on:5:5", "--node", "2,model=8,id=9,do2=on:255:1",
                  "--node", "3,silent")
    address = "127.0.0.1:" + sim.port
    cli = sys.argv[2:]
    try:
        status, out, err = run(cli, "--lan", address, "--node", "2", "read")
        if status != 0 or len(out) != 2 or "Non-active  DO1=off:10:10 DO2=on:255:1" not in out[1]:
            fail(f"read: status {status}, {out!r}, {err!r}")
        # The log shows a blank as \x20.
        frames = ["02MD", "02OJ", "02OH", "02OI\\x20", "02OI!"]
        if sim.received() != frames:
            fail(f"read sent {sim.received()!r}")

        status, out, err = run(cli, "--lan", address, "--node", "1,3,2", "--timeout", "300",
                               "--json", "identify")
        if status != 1 or len(out) != 3:
            fail(f"identify with a silent node: status {status}, {out!r}, {err!r}")
        reports = [json.loads(line) for line in out]
        if [r["node"] for r in reports] != [1, 3, 2] or [r["ok"] for r in reports] != [
                True, False, True]:
            fail(f"reports {reports!r}")
        if reports[0]["model"] != "KX-101" or reports[2]["id"] != 9:
            fail(f"identities {reports!r}")
        if reports[1]["error"] != TIMEOUT_TEXT:
            fail(f"silent node {reports[1]!r}")

        before = len(sim.received())
        status, out, err = run(cli, "--lan", address, "--node", "1", "apply", "DO1=on:0:5")
        if status != 2 or out or "1-255の範囲で設定してください。" not in err:
            fail(f"bad time: status {status}, {out!r}, {err!r}")
        status, _, err = run(cli, "--lan", address, "--node", "1:300", "read")
        if status != 2 or "300" not in err:
            fail(f"bad list: status {status}, {err!r}")
        if len(sim.received()) != before:
            fail(f"a usage error sent {sim.received()[before:]!r}")

        status, out, err = run(cli, "--lan", address, "--node", "1", "start")
        if status != 0 or "Non-active -> Active" not in out[1]:
            fail(f"start: status {status}, {out!r}, {err!r}")
        if sim.received()[-1] != "01OL(":
            fail(f"start sent {sim.received()[-6:]!r}")

        status, out, _ = run(cli, "--version")
        if status != 0 or out != ["tickwell-cli 1.0.0.0"]:
            fail(f"--version: status {status}, {out!r}")
        status, out, _ = run(cli, "--json", "ports")
        if status != 0 or any("device" not in json.loads(line) for line in out):
            fail(f"ports: status {status}, {out!r}")
    finally:
        sim.close()
    print("ok")


main()
